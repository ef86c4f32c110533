// A clerk at a counter, for the tests of clerks registering at once: run as
// `register_clerk STORE CLERK COUNT`, it registers COUNT received documents
// of its own, one transaction each, as fast as it can.
#include "office_register.h"
#include "store_location.h"

#include "document_record.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string clerk = argv[2];
    const int count = std::stoi(argv[3]);
    try {
        TOfficeRegister office(ConnectToStore(argv[1]));
        for (int i = 0; i < count; ++i) {
            TDocumentFields fields;
            fields.BarcodeNumber = clerk + "-" + std::to_string(i);
            fields.IssuingUnit = "unit " + clerk;
            fields.DocumentNumber = std::to_string(i);
            const TNewEntry entry{TDirection::Received, BuildDocumentRecord(fields), {}};
            office.Register(std::span(&entry, 1), {clerk, false, 0});
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
