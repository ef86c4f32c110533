// The office's register (收发文登记簿) over its store: documents registered
// once each, with ledger numbers without gaps among every clerk at once,
// searched, and the later notes kept with their history.
#pragma once

#include "register_entry.h"
#include "register_filter.h"
#include "sql_connection.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct TRegisterOptions {
    std::string RegisteredBy; // UTF-8: the user, or the name the settings give
    // The clerk registers a document again although it matches an entry:
    // the new entry is marked as repeating that one.
    bool RegisterRepeats = false;
    // The time of registration; 0: now.
    std::time_t Now = 0;
};

enum class TRegistration {
    Registered,
    // A received document whose record, or whose issuing unit and document
    // number, an entry has; a sent one whose record an entry has.
    AlreadyRegistered,
    // A sent document whose barcode number an entry with another record has.
    NumberIssued,
};

struct TRegisterOutcome {
    TRegistration Result = TRegistration::Registered;
    // Registered: the new entry; otherwise the entry it matches.
    TRegisterEntry Entry;
};

class TOfficeRegister {
public:
    // Makes or checks the register's tables (PrepareRegisterSchema); throws
    // TStoreError.
    explicit TOfficeRegister(std::unique_ptr<TSqlConnection> connection);

    TSqlConnection& Connection() { return *FConnection; }

    // Registers the entries in order, in transactions of a few hundred:
    // `committed` is called after each with the outcomes it made lasting
    // (in order, from the first entry's), so that what a caller reports as
    // registered is there even if the process ends right after. Returns
    // every outcome. Throws TStoreError; the transaction under way is rolled
    // back, those committed stay.
    std::vector<TRegisterOutcome> Register(
        std::span<const TNewEntry> entries, const TRegisterOptions& options,
        const std::function<void(std::span<const TRegisterOutcome>)>& committed = {});

    // What Register would answer for the entry, registering nothing: the
    // entry it would make, or the entry it repeats.
    TRegisterOutcome Preview(const TNewEntry& entry, const TRegisterOptions& options);

    // The barcode number of the last document registered in the direction
    // that has one (code page 936 bytes), or nothing.
    std::optional<std::string> LastBarcodeNumber(TDirection direction);

    std::optional<TRegisterEntry> Entry(int64_t id);
    std::vector<TRegisterEntry> List(const TRegisterFilter& filter);
    int64_t Count(const TRegisterFilter& filter);

    // Changes the later notes given (签收人, 办理情况), keeping what each
    // replaced in the entry's history. Returns the entry as it now is, or
    // nothing when there is no such entry.
    std::optional<TRegisterEntry> SetNotes(int64_t id, const std::optional<std::string>& signedBy,
                                           const std::optional<std::string>& handling,
                                           const TRegisterOptions& options);
    std::vector<THistoryItem> History(int64_t id);

private:
    // One transaction's entries, in a few statements whatever their number.
    std::vector<TRegisterOutcome> RegisterChunk(std::span<const TNewEntry> entries,
                                                const TRegisterOptions& options);
    std::vector<TRegisterEntry> Entries(std::span<const int64_t> ids);
    void Insert(std::span<const TRegisterEntry> made);

    std::unique_ptr<TSqlConnection> FConnection;
};

// The login name of the user running the program, or "" when unknown.
std::string CurrentUserName();
