// What the register window works with, kept in the user's settings of the
// program: the store (a file or a PostgreSQL connection string; empty: the
// user's own file), the clerk's name entries and notes are made under, and
// the serial port of a handheld scanner.
#pragma once

#include "office_register.h"

#include <QString>

#include <memory>

struct TRegisterSettings {
    QString Store;
    QString Clerk;
    // A handheld scanner's serial port (its virtual COM mode): /dev/ttyACM0,
    // COM3; empty: none, or one that types into the window.
    QString ScannerPort = {};
};

// From ~/.config/trelvanic/trelvanic.conf; the clerk defaults to the login name.
TRegisterSettings LoadRegisterSettings();
void SaveRegisterSettings(const TRegisterSettings& settings);

// The register the settings name, opened. Throws TStoreError.
std::unique_ptr<TOfficeRegister> OpenSettingsRegister(const TRegisterSettings& settings);
