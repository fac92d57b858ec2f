// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <QString>

// The web address of a link string (5081 to 5086) of the resources in force,
// on the maker's web server that the WebServer setting names: an address on
// the maker's host as the resources write it takes the setting's host (and
// port) instead. Addresses of other sites stay as they are.
QString LoadWebLink(int stringId);
