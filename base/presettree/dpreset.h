#pragma once

#include "presetdescription.h"
#include "tiaddr.h"
#include "tibaddr.h"
#include "treeitem.h"

#include <base/device/deviceids.h>
#include <base/device/devicespecmini.h>

#include <QList>
#include <QObject>
#include <QVariant>

#include <memory>
#include <utility>

class QIODevice;

namespace Lzk {

class PresetContext;
class RoutingMatrix;
class TreeItemDescription;

// One preset of one preset type: an item tree typed by its description, a routing matrix and
// an optional read-only context. Addresses whose first tag is "context" or "matrix" go to the
// context or the routing matrix, every other address into the tree. Every change is announced
// with its address.
class DPreset final : public QObject
{
    Q_OBJECT
public:
    explicit DPreset(const PresetDescription *description, QObject *parent = nullptr);
    // Then loadFile.
    DPreset(const PresetDescription *description,
            const QString &fileName,
            QObject *parent = nullptr);
    // Clones the device item and the routing matrix; shares the context without forwarding
    // its changes (setContext does that).
    DPreset(const PresetDescription *description,
            const TreeItem &deviceItem,
            const RoutingMatrix &routingMatrix,
            std::shared_ptr<PresetContext> context,
            PresetTypeId presetTypeId,
            QObject *parent = nullptr);
    ~DPreset() override;

    static constexpr int maximumNameLength() { return 22; }

    std::unique_ptr<DPreset> clone() const;

    const PresetDescription *presetDescription() const { return m_description; }
    TreeItem *rootItem() const { return m_rootItem.get(); }
    // Throws ChildNotFoundError when the root has no device item.
    TreeItem *deviceItem() const;
    RoutingMatrix *routingMatrix() const { return m_routingMatrix; }
    const TreeItemDescription *itemDescriptionByTag(const QString &tag) const;
    PresetTypeId presetTypeId() const { return m_presetTypeId; }
    void setPresetTypeId(PresetTypeId id) { m_presetTypeId = id; }
    const std::shared_ptr<PresetContext> &context() const { return m_context; }
    void setContext(std::shared_ptr<PresetContext> context);
    DeviceSpecMini contextMiniSpec() const;

    // Each of these emits presetAboutToChange first and presetChanged last, nothing between.
    void copyStateFrom(const DPreset &other, bool keepContext);
    void switchPresetDescription(const PresetDescription *description, PresetTypeId presetTypeId);
    void replaceDeviceItem(std::unique_ptr<TreeItem> item);
    void initRoutingMatrix();

    // Preset XML. Loading throws PresetLoadFailed, keeping what was read before the failure;
    // saving throws PresetSaveFailed and leaves an existing file whole.
    void loadFile(const QString &fileName);
    void readDataFromBuffer(QIODevice *device);
    void saveFile(const QString &fileName) const;

    // Throws ChildNotFoundError at the first missing level.
    TreeItem *itemForAddress(const TIAddr &address) const;
    TreeItem *itemForAddressOrNull(const TIAddr &address) const;
    TIAddr addressForItem(const TreeItem *item) const;
    // Pattern order, tree order within a pattern; not de-duplicated.
    QList<TreeItem *> itemsForAddress(const TIBAddr &patterns) const;
    TIBAddr compileAddrs(const TIBAddr &patterns) const;
    int nItems(const TIBAddr &patterns) const;
    int nChildren(const TIAddr &address, const QString &tag) const;
    void setNChildren(const TIAddr &address, const QString &tag, int count);

    bool hasAddress(const TIAddr &address) const;
    QVariant readValue(const TIAddr &address) const;
    // With clean set, values are cleaned, clamped to the device-spec range and cut to the
    // text maximum before the description checks and stores them. Returns the description's
    // answer (for the base rules: whether the value changed).
    bool writeValue(const TIAddr &address, const QVariant &value, bool clean);
    // Bypasses the description's rules and the device-spec clamp.
    bool writeValuesRaw(const TIBAddr &patterns, const QVariant &value);
    // The item type's hard range, or the model configuration's limits for the context's device.
    std::pair<double, double> deviceSpecRange(const TIAddr &address) const;
    std::pair<double, double> recommendedRange(const TIAddr &address) const;
    QList<PresetErrorReport> errorReports() const;

signals:
    void presetAboutToChange();
    void presetChanged();
    void valueChanged(Lzk::TIAddr addr);
    void structureChanged(Lzk::TIAddr parent, Lzk::ChangeType changeType, Lzk::TIAddr relAddr);
    void recommendedRangeChanged(Lzk::TIAddr addr);

private:
    void buildRootItem(const PresetDescription *description);
    void replaceDeviceItemInternal(std::unique_ptr<TreeItem> item);
    void onItemChanged(const QList<Lzk::TreeItem *> &line);
    void onStructureChanged(Lzk::TreeItem *parent,
                            Lzk::ChangeType changeType,
                            const QString &tag,
                            int position);
    void onRoutingItemChanged(int inpPos, int outPos);

    const PresetDescription *m_description; // not owned
    std::unique_ptr<TreeItem> m_rootItem;
    RoutingMatrix *m_routingMatrix = nullptr; // child of this
    std::shared_ptr<PresetContext> m_context;
    PresetTypeId m_presetTypeId{-3};
};

} // namespace Lzk
