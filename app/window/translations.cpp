#include "translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool Install(QCoreApplication& application, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

bool InstallTranslations(QCoreApplication& application) {
    // Qt's own words (the buttons of its message boxes, its file dialogs) in the same
    // language as ours, so that no dialog mixes the two.
    Install(application, QStringLiteral("qtbase_zh_CN"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return Install(application, QStringLiteral("trelvanic_zh_CN"),
                   QStringLiteral(":/translations"));
}
