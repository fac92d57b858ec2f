// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QString>

#include "platform/resources/ResourceModule.h"

// The resource module in force for this process, as AfxSetResourceHandle
// chooses it on Windows. A program names itself once at start
// (InitResources("Orvela")), which puts its compiled-in English module in
// force; LoadFrenchResources puts the French module of LanguageFrench/ in its
// place and UseEnglishResources brings the English one back.
//
// Every look-up asks the module in force; an id that the French module lacks
// falls back to the English module, so a partly translated module never shows
// an empty text. All functions may be called from any thread.

// Where a program's compiled-in English module lives in the resource system.
QString EnglishResourceRoot(const QString& program);
// Where a registered French module is mapped.
QString FrenchResourceRoot(const QString& program);
// <folder of the running program>/LanguageFrench/<program>.rcc
QString DefaultFrenchResourcePath(const QString& program);

// Puts the compiled-in English module of `program` in force (and ends any
// French module). False when the program carries no such module (the target
// was not given its resources) or it does not parse; the reason goes to
// *error.
bool InitResources(const QString& program, QString* error = nullptr);

// Registers the French module file of the current program and puts it in
// force. When the file is missing or bad, the module in force stays and the
// result is false.
bool LoadFrenchResources(const QString& rccPath, QString* error = nullptr);

// Puts the English module back in force and unregisters the French file.
void UseEnglishResources();

// The program named by InitResources, empty before.
QString ResourceProgram();
// "english" or "french".
QString ResourceLanguage();
bool FrenchResourcesInForce();

// The module in force and the English one (null before InitResources).
std::shared_ptr<const ResourceModule> CurrentResources();
std::shared_ptr<const ResourceModule> EnglishResources();

// Look-ups in the module in force; an empty string, null pointer or null image
// when the id is in neither module. The ids of the platform's own part of every
// module (the class library's texts, the dialog buttons' bitmaps) are named in
// "CommonResourceIds.h", a program's own in "<Program>ResourceIds.h".
QString LoadResString(int id);
std::optional<ResMenu> LoadResMenu(int id);
std::optional<ResDialog> LoadResDialog(int id);
QImage LoadResBitmap(int id);
QImage LoadResIcon(int id);
