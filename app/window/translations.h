// The program's own messages in Chinese, for the clerks it is made for: the
// translation built from translations/trelvanic_zh_CN.ts with Qt's Linguist
// tools and carried in the program, and beside it Qt's own translation of its
// dialogs and buttons (qtbase_zh_CN from Qt's translations folder).
#pragma once

#include <QCoreApplication>

// Installs both translations into the application; false when ours is missing
// (Qt's missing leaves its dialogs in English, and is not fatal).
bool InstallTranslations(QCoreApplication& application);
