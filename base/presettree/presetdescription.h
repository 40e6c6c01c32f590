#pragma once

#include "tiaddr.h"
#include "tibaddr.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <utility>

namespace Lzk {

class DPreset;
class AbstractModelLimitsRepo;
class TreeItemDescription;
struct TreeItemConnection;

// An error found in a preset; code 0 is an item holding an illegal value. Other codes belong
// to derived rule sets.
struct PresetErrorReport
{
    int code = 0;
    QList<TIAddr> addresses;

    friend bool operator==(const PresetErrorReport &, const PresetErrorReport &) = default;
};

// The item types of one kind of preset, and the policy through which its presets write
// values, resize child arrays, report errors and answer for recommended ranges. Derived
// rule sets override the virtual operations. Filled once by the definition reader, then
// only read.
class PresetDescription
{
public:
    // One to 22 characters, first and last graphic; not anchored.
    static const QRegularExpression DefaultPresetNameRegExp;

    explicit PresetDescription(const AbstractModelLimitsRepo *modelConfig);
    virtual ~PresetDescription();
    PresetDescription(const PresetDescription &) = delete;
    PresetDescription &operator=(const PresetDescription &) = delete;

    // Returns whether the stored value changed.
    virtual bool writeValue(DPreset *preset, const TIAddr &address, const QVariant &value) const;
    virtual void
    resizeChildArray(DPreset *preset, const TIAddr &address, const QString &tag, int count) const;
    virtual QList<PresetErrorReport> buildErrorReports(const DPreset *preset) const;
    virtual std::pair<double, double> recommendedRange(const DPreset *preset,
                                                       const TIAddr &address) const;
    // Addresses whose recommended range a change at address may alter.
    virtual TIBAddr affectedRanges(const TIAddr &address) const;

    // valueType is a QMetaType id or TreeItemDescription::EnumerationType.
    TreeItemDescription *
    createTreeItemDescription(const QString &name, const QString &xmlTag, int valueType);
    void connectTreeItemProperties(const QString &parentTag,
                                   const QString &childTag,
                                   int minCount,
                                   int maxCount);
    // Shares the base's item descriptions; only while this table is empty.
    void inheritFrom(const PresetDescription *base);

    const TreeItemDescription *itemDescriptionByXmlTag(const QString &tag) const;
    TreeItemConnection itemConnection(const QString &parentTag, const QString &childTag) const;
    int nMaxChildren(const QString &parentTag, const QString &childTag) const;
    // The whole double range for an unknown tag.
    std::pair<double, double> hardRangeForTag(const QString &tag) const;
    // Whether the structure allows the address; present children play no part.
    bool hasAddress(const TIAddr &address) const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const AbstractModelLimitsRepo *modelConfig() const { return m_modelConfig; }
    const QString &rootTag() const { return m_rootTag; }
    void setRootTag(const QString &tag) { m_rootTag = tag; }
    bool hasRoutingMatrix() const { return m_hasRoutingMatrix; }
    void setHasRoutingMatrix(bool has) { m_hasRoutingMatrix = has; }
    const QMap<QString, std::shared_ptr<TreeItemDescription>> &itemDescriptions() const
    {
        return m_itemDescriptions;
    }

private:
    QString m_name;
    const AbstractModelLimitsRepo *m_modelConfig; // not owned
    QMap<QString, std::shared_ptr<TreeItemDescription>> m_itemDescriptions;
    QString m_rootTag;
    bool m_hasRoutingMatrix = true;
};

} // namespace Lzk
