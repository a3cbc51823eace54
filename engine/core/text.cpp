// Formatted text for displays and for the host's log.
#include <clocale>
#include <cstdarg>
#include <cstdio>

#include "core/context.h"

namespace {

constexpr size_t kLogLineSize = 256;

// The host may have set a locale with a decimal comma, in which 0.5 would print as "0,5". Text is
// cut at 511 characters before it is copied to `buffer`.
void formatInCLocale(std::span<char> buffer, const char* format, va_list values) {
    char whole[2 * kLogLineSize]{};
#ifdef _WIN32
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    // This call writes no terminator when it cuts the text, so the last byte is held back and
    // keeps its zero.
    _vsnprintf_l(whole, sizeof whole - 1, format, locale, values);
#else
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t hostLocale = uselocale(locale);
    std::vsnprintf(whole, sizeof whole, format, values);
    // `uselocale` acts on the calling thread alone, which belongs to the host and must get its
    // locale back.
    uselocale(hostLocale);
#endif
    vorn_StrCopy(buffer, whole);
}

}  // namespace

void vorn_StrFormat(std::span<char> buffer, const char* format, ...) {
    va_list values;
    va_start(values, format);
    formatInCLocale(buffer, format, values);
    va_end(values);
}

void VornEng_LogPrint(const VornHost& host, FourCC tag, const char* format, ...) {
    if (!host.hostLog) return;
    char line[kLogLineSize];
    va_list values;
    va_start(values, format);
    formatInCLocale(line, format, values);
    va_end(values);
    // `line` lives on this stack frame, so the pointer is valid only during the call.
    host.hostLog(tag, host.context, line);
}

void VornEng_LogError(const VornHost& host, FourCC tag, int code, const char* format, ...) {
    if (!host.hostError) return;
    char line[kLogLineSize];
    va_list values;
    va_start(values, format);
    formatInCLocale(line, format, values);
    va_end(values);
    host.hostError(tag, host.context, code, line);
}
