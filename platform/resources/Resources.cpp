// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/resources/Resources.h"

#include <mutex>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QResource>
#include <QTranslator>

namespace {

struct State
{
    std::mutex mutex;
    QString program;
    std::shared_ptr<const ResourceModule> english;
    std::shared_ptr<const ResourceModule> current;
    QString registeredFile; // French .rcc registered now
    QString registeredRoot;
};

State& TheState()
{
    static State state;
    return state;
}

void UnregisterLocked(State& state)
{
    if (!state.registeredFile.isEmpty()) {
        // The module read everything into memory, so nothing refers to the
        // mapped file any more.
        QResource::unregisterResource(state.registeredFile, state.registeredRoot);
        state.registeredFile.clear();
        state.registeredRoot.clear();
    }
}

// Qt 6 asks for the type names of its file and folder dialogs ("Folder",
// "Drive") under the context QAbstractFileIconProvider, which Qt's shipped
// catalogues (6.4) do not have yet; they translate the same texts under
// QFileDialog. This passes such a look-up on to that context.
class FileTypeNames : public QTranslator
{
  public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        const QString text = QCoreApplication::translate("QFileDialog", sourceText, disambiguation, n);
        return text == QLatin1String(sourceText) ? QString() : text;
    }
    bool isEmpty() const override { return false; }
};

// Qt's own texts (the file, folder and colour dialogs' buttons and labels)
// follow the module in force: Qt's French catalogue is installed with the
// French module and removed with it. The default locale follows too, so
// that dates, month names and the types of files that Qt shows (and the
// web engine's pages, started later) speak the same language.
struct QtTranslation
{
    QTranslator* catalogue = nullptr;
    QTranslator* fileTypes = nullptr;
};

QtTranslation& TheQtTranslation()
{
    static QtTranslation translation;
    return translation;
}

// The locale of a language: the system's own when it speaks that language
// (its country's formats stay; the plain C locale counts as English), else
// the language's main one.
QLocale LocaleOf(QLocale::Language language, QLocale::Territory territory)
{
    const QLocale system = QLocale::system();
    const bool same =
        system.language() == language || (language == QLocale::English && system.language() == QLocale::C);
    return same ? system : QLocale(language, territory);
}

void UseQtTranslation(bool french)
{
    QtTranslation& translation = TheQtTranslation();
    for (QTranslator** translator : {&translation.fileTypes, &translation.catalogue}) {
        if (*translator) {
            QCoreApplication::removeTranslator(*translator);
            delete *translator;
            *translator = nullptr;
        }
    }
    QLocale::setDefault(french ? LocaleOf(QLocale::French, QLocale::France)
                               : LocaleOf(QLocale::English, QLocale::UnitedStates));
    if (!french || !QCoreApplication::instance())
        return;
    auto* qt = new QTranslator;
    if (qt->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qt)) {
        translation.catalogue = qt;
        auto* fileTypes = new FileTypeNames;
        if (QCoreApplication::installTranslator(fileTypes))
            translation.fileTypes = fileTypes;
        else
            delete fileTypes;
    } else {
        delete qt;
    }
}

template <typename Get> auto LookUp(Get get)
{
    std::shared_ptr<const ResourceModule> current;
    std::shared_ptr<const ResourceModule> english;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        current = state.current;
        english = state.english;
    }
    return get(current.get(), english.get());
}

} // namespace

QString EnglishResourceRoot(const QString& program)
{
    return QStringLiteral(":/orvela-res/%1/en").arg(program);
}

QString FrenchResourceRoot(const QString& program)
{
    return QStringLiteral(":/orvela-res/%1/fr").arg(program);
}

QString DefaultFrenchResourcePath(const QString& program)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/LanguageFrench/") + program +
           QStringLiteral(".rcc");
}

bool InitResources(const QString& program, QString* error)
{
    std::shared_ptr<const ResourceModule> module =
        ResourceModule::Load(EnglishResourceRoot(program), QStringLiteral("english"), error);
    if (!module)
        return false;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    UnregisterLocked(state);
    state.program = program;
    state.english = module;
    state.current = module;
    return true;
}

namespace {

bool LoadFrenchModule(const QString& rccPath, QString* error)
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (state.program.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program resources in force");
        return false;
    }
    if (!QFileInfo(rccPath).isFile()) {
        if (error)
            *error = QStringLiteral("%1: no such file").arg(rccPath);
        return false;
    }
    UnregisterLocked(state);
    const QString root = FrenchResourceRoot(state.program);
    const QString mapRoot = root.mid(1); // without the leading ':'
    if (!QResource::registerResource(rccPath, mapRoot)) {
        if (error)
            *error = QStringLiteral("%1: not a resource file").arg(rccPath);
        state.current = state.english;
        return false;
    }
    std::shared_ptr<const ResourceModule> module = ResourceModule::Load(root, QStringLiteral("french"), error);
    if (!module) {
        QResource::unregisterResource(rccPath, mapRoot);
        state.current = state.english;
        return false;
    }
    state.registeredFile = rccPath;
    state.registeredRoot = mapRoot;
    state.current = module;
    return true;
}

void UseEnglishModule()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    UnregisterLocked(state);
    state.current = state.english;
}

} // namespace

bool LoadFrenchResources(const QString& rccPath, QString* error)
{
    const bool loaded = LoadFrenchModule(rccPath, error);
    // Outside the lock: installing a catalogue tells every widget at once,
    // and a widget may look up a text of ours then.
    UseQtTranslation(FrenchResourcesInForce());
    return loaded;
}

void UseEnglishResources()
{
    UseEnglishModule();
    UseQtTranslation(false);
}

QString ResourceProgram()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.program;
}

QString ResourceLanguage()
{
    return FrenchResourcesInForce() ? QStringLiteral("french") : QStringLiteral("english");
}

bool FrenchResourcesInForce()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.current && state.current != state.english;
}

std::shared_ptr<const ResourceModule> CurrentResources()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.current;
}

std::shared_ptr<const ResourceModule> EnglishResources()
{
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.english;
}

QString LoadResString(int id)
{
    return LookUp([id](const ResourceModule* current, const ResourceModule* english) {
        if (current && current->HasString(id))
            return current->String(id);
        if (english)
            return english->String(id);
        return QString();
    });
}

std::optional<ResMenu> LoadResMenu(int id)
{
    return LookUp([id](const ResourceModule* current, const ResourceModule* english) -> std::optional<ResMenu> {
        for (const ResourceModule* module : {current, english}) {
            if (module && module->Menu(id))
                return *module->Menu(id);
        }
        return std::nullopt;
    });
}

std::optional<ResDialog> LoadResDialog(int id)
{
    return LookUp([id](const ResourceModule* current, const ResourceModule* english) -> std::optional<ResDialog> {
        for (const ResourceModule* module : {current, english}) {
            if (module && module->Dialog(id))
                return *module->Dialog(id);
        }
        return std::nullopt;
    });
}

QImage LoadResBitmap(int id)
{
    return LookUp([id](const ResourceModule* current, const ResourceModule* english) {
        for (const ResourceModule* module : {current, english}) {
            if (module && module->HasBitmap(id))
                return module->Bitmap(id);
        }
        return QImage();
    });
}

QImage LoadResIcon(int id)
{
    return LookUp([id](const ResourceModule* current, const ResourceModule* english) {
        for (const ResourceModule* module : {current, english}) {
            if (module && module->HasIcon(id))
                return module->Icon(id);
        }
        return QImage();
    });
}
