#include "FormatBytes.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr std::array<const char *, 5> Units{"B", "KB", "MB", "GB", "TB"};
constexpr double Log1024 = 6.931471805599453;

QString formatMagnitude(double x)
{
    int index = int(std::log(x) / Log1024);
    // Counts past the table stay in "TB" ("1024 TB" and up) rather than reading past its end.
    index = std::clamp(index, 0, int(Units.size()) - 1);
    const double value = x / std::ldexp(1.0, 10 * index);

    // to_chars rounds like %f but never uses the locale's decimal comma.
    std::array<char, 64> buffer{};
    const int precision = value < 10.0 ? 1 : 0;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, precision);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    text += u' ';
    text += QLatin1String(Units[size_t(index)]);
    return text;
}

} // namespace

QString formatBytes(qint64 count)
{
    if (count == 0)
        return QStringLiteral("0 B");
    if (count < 0)
        return u'-' + formatMagnitude(-double(count));
    return formatMagnitude(double(count));
}
