// The control's encoding options: a set of TPDF417Option kept in one byte,
// option n being bit 1 << n (poAutoErrorLevel 1, poFixedColumn 2, poFixedRow 4).
#pragma once

#include <cstdint>
#include <initializer_list>

// The enumerator values 0, 1 and 2 are used as bit positions, not as flags.
enum TPDF417Option { poAutoErrorLevel, poFixedColumn, poFixedRow };

class TPDF417Options {
public:
    constexpr TPDF417Options() = default;
    // For example, {poFixedColumn, poFixedRow} gives the byte 6.
    constexpr TPDF417Options(std::initializer_list<TPDF417Option> options) {
        for (TPDF417Option option : options)
            Include(option);
    }

    // The stored byte; bits other than 1, 2 and 4 are dropped.
    static constexpr TPDF417Options FromBits(uint8_t bits) {
        TPDF417Options options;
        // For example, 0xFF is stored as 7.
        options.FBits = static_cast<uint8_t>(bits & AllBits);
        return options;
    }
    constexpr uint8_t Bits() const { return FBits; }

    constexpr bool Contains(TPDF417Option option) const { return (FBits & Bit(option)) != 0; }
    constexpr TPDF417Options& Include(TPDF417Option option) {
        FBits = static_cast<uint8_t>(FBits | Bit(option));
        return *this;
    }
    constexpr TPDF417Options& Exclude(TPDF417Option option) {
        FBits = static_cast<uint8_t>(FBits & ~Bit(option));
        return *this;
    }

    // Set union and difference.
    friend constexpr TPDF417Options operator+(TPDF417Options a, TPDF417Options b) {
        return FromBits(static_cast<uint8_t>(a.FBits | b.FBits));
    }
    friend constexpr TPDF417Options operator-(TPDF417Options a, TPDF417Options b) {
        // For example, {poAutoErrorLevel, poFixedColumn} minus {poFixedColumn} leaves the byte 1.
        return FromBits(static_cast<uint8_t>(a.FBits & ~b.FBits));
    }
    // Equality compares the stored bytes, which only ever hold bits 1, 2 and 4.
    friend constexpr bool operator==(TPDF417Options, TPDF417Options) = default;

private:
    // The union of the three option bits: 1 | 2 | 4.
    static constexpr uint8_t AllBits = 7;
    static constexpr uint8_t Bit(TPDF417Option option) {
        return static_cast<uint8_t>(1u << static_cast<unsigned>(option));
    }

    uint8_t FBits = 0;
};

// This keeps the set the same size as the byte that FromBits and Bits exchange.
static_assert(sizeof(TPDF417Options) == 1);
