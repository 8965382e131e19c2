// Switches the C locale for one test (numbers then print "1,5" unless the
// code under test is locale-independent).
#pragma once

#include <clocale>
#include <locale.h>
#include <string>

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : m_old(std::setlocale(LC_ALL, nullptr)) {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool active() const { return m_active; }
    // The locale is set and writes numbers with a decimal comma, as a test of
    // locale-independent numbers needs.
    bool usesDecimalComma() const { return m_active && std::string(std::localeconv()->decimal_point) == ","; }

    static constexpr const char* kGermanMissing =
        "the de_DE.UTF-8 locale is not installed (scripts/install-deps generates it); "
        "this test would check nothing";

private:
    std::string m_old;
    bool m_active = false;
};

// Switches to German number formatting for the rest of the test, or skips the
// test (saying why) when the system cannot.
#define FOLIOSET_GERMAN_LOCALE(variable)                                     \
    const ScopedLocale variable("de_DE.UTF-8");                              \
    if (!variable.usesDecimalComma()) GTEST_SKIP() << ScopedLocale::kGermanMissing
