#pragma once

#include <app/style/globalstyleparams.h>

// The program's icons: monochrome SVG icons recoloured per scheme, bitmap icons per folder,
// and the numbered EQ icons of the palette. Files of the live style directory win over the
// built-in resources.
class AppIconProvider final : public Lzk::GlobalStyleParams::IconProvider
{
public:
    explicit AppIconProvider(const QString &liveStyleDir);

    QIcon icon(const QString &name, Lzk::IconColourScheme scheme, const QString &extra) override;
    QIcon iconSvg(const QString &name, Lzk::IconColourScheme scheme, const QString &extra) override;
    QIcon muteButtonIcon() override;
    QIcon eqTableIcon(int index, bool flag) override;
    QByteArray iconSvgBytes(const QString &name, Lzk::IconColourScheme scheme, QIcon::Mode mode) override;

private:
    QString svgPath(const QString &name) const;
    QString m_liveStyleDir;
};
