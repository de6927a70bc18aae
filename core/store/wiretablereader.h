#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QVarLengthArray>
#include <optional>

namespace kitabora {

// Reads the cells of a wire table's rows, one row after another, with the
// readings of textOrEmpty, numberOr0, optionalText and boolOrFalse on
// row.value(column).
//
// A lookup by name in a parsed object is a binary search whose every step
// decodes and compares the key text, and a big school's load reads a few
// hundred thousand cells. The rows of one table carry the same columns, and a
// parsed object keeps its keys sorted, so a column sits at the same place in
// every row: the reader remembers that place per column and only confirms
// the key found there. A row laid out differently is read by name.
class WireTableReader {
public:
    void setRow(QJsonObject row);
    const QJsonObject& row() const { return m_row; }

    QString text(QLatin1StringView column);
    double number(QLatin1StringView column);
    std::optional<QString> optionalText(QLatin1StringView column);
    bool flag(QLatin1StringView column);

private:
    // Where a column was last found; the key as a value to confirm it with.
    struct Place {
        QLatin1StringView column;
        QCborValue key;
        qsizetype index = -1;
    };

    // The column's position in the current row, -1 when it has none.
    qsizetype indexOf(QLatin1StringView column);
    Place& placeOf(QLatin1StringView column);

    QJsonObject m_row;
    QCborMap m_keys; // the same row, whose keys compare without copying
    qsizetype m_size = 0;
    QVarLengthArray<Place, 16> m_places;
    qsizetype m_next = 0; // the place to try first
};

} // namespace kitabora
