// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "engine/desktop/AppData.h"

// Constant-initialised, so no constructor order matters for its readers.
constinit CAppData theAppData;
