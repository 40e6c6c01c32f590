#pragma once

#include <base/core/exception.h>

#include <QList>
#include <QString>

class QIODevice;

namespace Lzk {

// A curve holds fewer values than the frequency axis.
class CurveTooShortError : public Exception
{
public:
    CurveTooShortError(const QString &curveName, qsizetype valueCount, qsizetype xCount);
};

// Tab-separated table of curves over one frequency axis: "f [Hz]" then one column per curve,
// numbers with two decimals. Every curve must hold one value per x value.
class CsvCurveWriter
{
  public:
    explicit CsvCurveWriter(QList<double> xValuesHz);

    void addCurve(QString name, QList<double> values);
    // The device must be open; its errors are the caller's to check. Throws
    // CurveTooShortError, before writing anything, for a curve shorter than the axis.
    void write(QIODevice *device) const;

  private:
    struct Curve
    {
        QString name;
        QList<double> values;
    };

    QList<double> m_xValuesHz;
    QList<Curve> m_curves;
};

} // namespace Lzk
