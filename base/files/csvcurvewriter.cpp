#include "csvcurvewriter.h"

#include <QIODevice>
#include <QTextStream>

namespace Lzk {

CurveTooShortError::CurveTooShortError(const QString &curveName,
                                       qsizetype valueCount,
                                       qsizetype xCount)
    : Exception(QStringLiteral("Curve \"%1\" has %2 values for %3 frequencies")
                    .arg(curveName)
                    .arg(valueCount)
                    .arg(xCount))
{}

CsvCurveWriter::CsvCurveWriter(QList<double> xValuesHz)
    : m_xValuesHz(std::move(xValuesHz))
{}

void CsvCurveWriter::addCurve(QString name, QList<double> values)
{
    m_curves.append({std::move(name), std::move(values)});
}

void CsvCurveWriter::write(QIODevice *device) const
{
    for (const Curve &curve : m_curves) {
        if (curve.values.size() < m_xValuesHz.size())
            throw CurveTooShortError(curve.name, curve.values.size(), m_xValuesHz.size());
    }

    QTextStream out(device);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(2);

    out << "f [Hz]";
    for (const Curve &curve : m_curves)
        out << '\t' << curve.name;
    out << '\n';

    for (qsizetype row = 0; row < m_xValuesHz.size(); ++row) {
        out << m_xValuesHz.at(row);
        for (const Curve &curve : m_curves)
            out << '\t' << curve.values.at(row);
        out << '\n';
    }
}

} // namespace Lzk
