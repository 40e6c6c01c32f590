#pragma once

#include <QString>

class QWidget;

// Builds the application style sheet from the style resources and hands it, with the icon
// provider, to the style parameters.
class AppStyleConfig final
{
public:
    // Once at start-up; liveStyleDir replaces resources by name (empty: none).
    static void initPalette(const QString &liveStyleDir);
    // Rebuilds the sheet for the widget and returns it.
    static QString initAndBuildStylesheet(const QWidget *widget);
    static bool isLiveStylingActive();

    // The live style directory's file when it holds one, else the resource.
    static QString stylePath(const QString &name);
    // The file with the variables substituted and logical lengths converted.
    static QString buildFile(const QString &name);

private:
    static inline QString s_liveStyleDir;
};
