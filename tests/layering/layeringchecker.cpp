#include "layeringchecker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace Layering {

const QStringList KnownLayers{QStringLiteral("base"),
                              QStringLiteral("domain"),
                              QStringLiteral("app"),
                              QStringLiteral("sysman"),
                              QStringLiteral("designer"),
                              QStringLiteral("controller"),
                              QStringLiteral("cuscon"),
                              QStringLiteral("developer"),
                              QStringLiteral("scripting")};

namespace {

using Graph = QMap<QString, QStringList>;

struct Declaration
{
    bool found = false;
    bool malformed = false;
    QStringList depends;
};

bool isSource(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".h")) || fileName.endsWith(QLatin1String(".hpp"))
           || fileName.endsWith(QLatin1String(".cpp"));
}

QString layerOf(const QString &folder)
{
    return folder.section(QLatin1Char('/'), 0, 0);
}

// The one call of the given function in a CMakeLists.txt, comments removed first.
Declaration readDeclaration(const QString &cmakeFile, const QString &call)
{
    QFile file(cmakeFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
    const QString text = QString::fromUtf8(file.readAll()).remove(comment);
    const QRegularExpression callRe(QStringLiteral("\\b%1\\s*\\(([^)]*)\\)").arg(call));
    Declaration declaration;
    QRegularExpressionMatchIterator it = callRe.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        static const QRegularExpression space(QStringLiteral("\\s+"));
        const QStringList tokens = match.captured(1).split(space, Qt::SkipEmptyParts);
        declaration.malformed
            = declaration.found || (!tokens.isEmpty() && tokens.first() != u"DEPENDS");
        declaration.found = true;
        declaration.depends = declaration.malformed ? QStringList() : tokens.mid(1);
    }
    return declaration;
}

// Each cycle once, rotated to start at its smallest name: "a -> b -> a".
QStringList findCycles(const Graph &graph)
{
    enum Colour { White, Grey, Black };
    QHash<QString, Colour> colour;
    QStringList path;
    QSet<QString> seen;
    QStringList cycles;
    std::function<void(const QString &)> visit = [&](const QString &node) {
        colour[node] = Grey;
        path.append(node);
        const QStringList nexts = graph.value(node);
        for (const QString &next : nexts) {
            if (colour.value(next, White) == Grey) {
                QStringList cycle = path.mid(path.lastIndexOf(next));
                std::rotate(
                    cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
                cycle.append(cycle.first());
                const QString text = cycle.join(QLatin1String(" -> "));
                if (!seen.contains(text)) {
                    seen.insert(text);
                    cycles.append(text);
                }
            } else if (colour.value(next, White) == White) {
                visit(next);
            }
        }
        path.removeLast();
        colour[node] = Black;
    };
    for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
        if (colour.value(it.key(), White) == White)
            visit(it.key());
    }
    return cycles;
}

class Checker
{
public:
    explicit Checker(const QString &rootDir)
        : m_root(QDir(rootDir).absolutePath())
    {}

    QStringList run()
    {
        for (const QString &layer : KnownLayers) {
            if (QFileInfo(m_root.filePath(layer)).isDir())
                readLayer(layer);
        }
        checkDeclaredNames();
        for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
            for (const QString &file : it.value())
                checkIncludes(it.key(), file);
        }
        const QStringList layerCycles = findCycles(m_layerDeps);
        for (const QString &cycle : layerCycles)
            m_problems.append(QStringLiteral("cycle among the layer declarations: %1").arg(cycle));
        const QStringList folderCycles = findCycles(m_folderDeps);
        for (const QString &cycle : folderCycles)
            m_problems.append(QStringLiteral("cycle among the folder declarations: %1").arg(cycle));
        return m_problems;
    }

private:
    void readLayer(const QString &layer)
    {
        const Declaration declaration = readDeclaration(
            m_root.filePath(layer + QLatin1String("/CMakeLists.txt")), QStringLiteral("zk_layer"));
        if (!declaration.found || declaration.malformed) {
            m_problems.append(
                QStringLiteral("%1/CMakeLists.txt: needs one zk_layer(DEPENDS <layers...>) line")
                    .arg(layer));
        }
        m_layerDeps.insert(layer, declaration.depends);

        QStringList folders{layer};
        QDirIterator it(m_root.filePath(layer),
                        QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            folders.append(m_root.relativeFilePath(it.next()));
        for (const QString &folder : std::as_const(folders))
            readFolder(layer, folder);
    }

    void readFolder(const QString &layer, const QString &folder)
    {
        QStringList files = QDir(m_root.filePath(folder)).entryList(QDir::Files, QDir::Name);
        files.erase(std::remove_if(
                        files.begin(), files.end(), [](const QString &f) { return !isSource(f); }),
                    files.end());
        for (QString &file : files)
            file = folder + QLatin1Char('/') + file;
        if (!files.isEmpty())
            m_sources.insert(folder, files);
        if (folder == layer)
            return;

        const QString cmakeFile = folder + QLatin1String("/CMakeLists.txt");
        const Declaration declaration
            = readDeclaration(m_root.filePath(cmakeFile), QStringLiteral("zk_folder"));
        if (declaration.malformed) {
            m_problems.append(QStringLiteral("%1: needs one zk_folder(DEPENDS <folders...>) line")
                                  .arg(cmakeFile));
        }
        if (!declaration.found) {
            if (!files.isEmpty()) {
                m_problems.append(QStringLiteral("%1: folder with sources but no zk_folder(DEPENDS "
                                                 "<folders...>) line in its CMakeLists.txt")
                                      .arg(folder));
            }
            return;
        }
        QStringList depends;
        for (const QString &name : declaration.depends)
            depends.append(layer + QLatin1Char('/') + name);
        m_folderDeps.insert(folder, depends);
    }

    void checkDeclaredNames()
    {
        for (auto it = m_layerDeps.cbegin(); it != m_layerDeps.cend(); ++it) {
            for (const QString &dep : it.value()) {
                if (!m_layerDeps.contains(dep)) {
                    m_problems.append(QStringLiteral("%1 declares layer %2, which is not there")
                                          .arg(it.key(), dep));
                }
            }
        }
        for (auto it = m_folderDeps.cbegin(); it != m_folderDeps.cend(); ++it) {
            for (const QString &dep : it.value()) {
                if (!m_folderDeps.contains(dep)) {
                    m_problems.append(QStringLiteral("%1 declares %2, which is no declared folder")
                                          .arg(it.key(), dep));
                }
            }
        }
    }

    // The folder an include line reaches, relative to the root; empty for a header from
    // outside the layers (Qt, std, generated files).
    QString targetFolder(const QString &folder, QChar delimiter, const QString &path) const
    {
        if (delimiter == u'"') {
            const QString local = QDir::cleanPath(folder + QLatin1Char('/') + path);
            if (QFileInfo::exists(m_root.filePath(local)))
                return QFileInfo(local).path();
        }
        const QString cleaned = QDir::cleanPath(path);
        if (!cleaned.contains(QLatin1Char('/')) || !m_layerDeps.contains(layerOf(cleaned)))
            return {};
        return QFileInfo(cleaned).path();
    }

    void checkIncludes(const QString &folder, const QString &file)
    {
        QFile source(m_root.filePath(file));
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_problems.append(QStringLiteral("%1: cannot be read").arg(file));
            return;
        }
        static const QRegularExpression includeRe(
            QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
        const QString layer = layerOf(folder);
        QTextStream in(&source);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QRegularExpressionMatch match = includeRe.match(line);
            if (!match.hasMatch())
                continue;
            const QString target = targetFolder(folder, match.captured(1).at(0), match.captured(2));
            if (target.isEmpty() || target == folder)
                continue;
            const QString where
                = QStringLiteral("%1:%2: %3 reaches %4")
                      .arg(file, QString::number(lineNumber), line.trimmed(), target);
            const QString targetLayer = layerOf(target);
            if (targetLayer != layer) {
                if (!m_layerDeps.value(layer).contains(targetLayer)) {
                    m_problems.append(QStringLiteral("%1, but layer %2 does not declare layer %3")
                                          .arg(where, layer, targetLayer));
                }
            } else if (!m_folderDeps.contains(target)) {
                m_problems.append(QStringLiteral("%1, which is no declared folder").arg(where));
            } else if (folder != layer && !m_folderDeps.value(folder).contains(target)) {
                m_problems.append(
                    QStringLiteral("%1, which the zk_folder() line of %2 does not declare")
                        .arg(where, folder));
            }
        }
    }

    QDir m_root;
    QStringList m_problems;
    Graph m_layerDeps;
    Graph m_folderDeps;
    QMap<QString, QStringList> m_sources; // by folder
};

} // namespace

QStringList checkLayering(const QString &rootDir)
{
    QStringList problems = Checker(rootDir).run();
    problems.sort();
    return problems;
}

} // namespace Layering
