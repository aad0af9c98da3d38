// The catalogue's texts as the window shows them: filled in, with their
// mnemonic letters, and numbers as a German reader writes them: 252.646,
// 3,4, "1 Takt", "3.136 Takte".
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "text/catalogue.h"

inline QString germanNumber(std::uint64_t number) {
    return QLocale(QLocale::German).toString(static_cast<qulonglong>(number));
}

inline QString germanDecimal(double number, int decimals = 1) {
    return QLocale(QLocale::German).toString(number, 'f', decimals);
}

// A catalogue text with its arguments filled in.
inline QString filledIn(const char* pattern, std::initializer_list<QString> arguments) {
    QString text = QString::fromUtf8(pattern);
    int number = 1;
    for (const QString& argument : arguments) {
        text.replace(QString("{%1}").arg(number++), argument);
    }
    return text;
}

// `text` with the mnemonic marker before the first `letter`, in either case.
inline QString withMnemonic(const char* text, char16_t letter) {
    QString marked = QString::fromUtf8(text);
    const qsizetype at = marked.indexOf(QChar(letter), 0, Qt::CaseInsensitive);
    if (at >= 0) marked.insert(at, '&');
    return marked;
}

inline QString ticksText(std::uint64_t ticks) {
    return filledIn(kt::TicksText(ticks), {germanNumber(ticks)});
}
