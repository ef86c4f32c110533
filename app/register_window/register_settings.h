// What the register window works with, kept in the user's settings of the
// program: the store (a file or a PostgreSQL connection string; empty: the
// user's own file) and the clerk's name entries and notes are made under.
#pragma once

#include "office_register.h"

#include <QString>

#include <memory>

struct TRegisterSettings {
    QString Store;
    QString Clerk;
};

// From ~/.config/trelvanic/trelvanic.conf; the clerk defaults to the login name.
TRegisterSettings LoadRegisterSettings();
void SaveRegisterSettings(const TRegisterSettings& settings);

// The register the settings name, opened. Throws TStoreError.
std::unique_ptr<TOfficeRegister> OpenSettingsRegister(const TRegisterSettings& settings);
