/*
 * Converts between UTF-8 window texts and Qt strings, normalising line breaks each way, and wraps
 * text by measured pixel width.
 */
#include "platform/ui/TextConversion.h"

#include <QFontMetrics>
#include <QStringList>

namespace platform::ui {

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

QString DisplayText(const std::string& text) {
    QString result = ToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Has to follow the pair replacement; done first, it would turn each CR LF into two breaks.
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

std::string WindowTextFromEdit(const QString& text) {
    QString result = text;
    // Folding existing pairs first keeps the next step from producing CR CR LF.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return ToStdString(result);
}

QString WrapToWidth(const QString& text, const QFont& font, int width) {
    QFontMetrics metrics(font);
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A word that starts a line is accepted without measuring, which keeps an overlong
            // word whole.
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
                out << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        // Also runs for an empty paragraph, so blank lines survive.
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace platform::ui
