#pragma once

#include <memory>

class QAction;
class QDialog;
class QString;
class QWidget;

namespace Lzk {
class Device;
class DeviceData;
class DeviceDataExtension;
class XoverPresetInfoProvider;
} // namespace Lzk

namespace Lzl {
class AbstractSyncManager;
class DeviceObject;
class PaddFacade;
class PresetProvider;
class ZsdDddFacade;
namespace Zud {
class DeviceTypeExpert;
} // namespace Zud
} // namespace Lzl

namespace Zks::Sui {

// How windows of every module open controller windows, routing, selection and library
// dialogs and the designer, without depending on the modules that implement them. The
// System Manager creates the one implementation.
class AbstractConWindowFactory
{
public:
    virtual ~AbstractConWindowFactory() = default;

    // Null for a sync manager of a kind without a controller window.
    virtual QWidget *buildController(Lzl::AbstractSyncManager *syncManager, QAction *action) = 0;
    virtual QString title(const Lzk::Device &device) const = 0;
    virtual QString managerModuleName() const = 0;
    virtual bool isFirmwareUpdateNeeded(const Lzk::Device &device) const = 0;
    virtual bool isPresetLibUpdateNeeded(const Lzk::Device &) const { return false; }
    virtual bool isDeviceSupported(const Lzk::DeviceData &data,
                                   const Lzk::DeviceDataExtension &extension) const
        = 0;
    // Windows built later get the sheet; open ones keep theirs.
    virtual void setStyleSheet(const QString &styleSheet) = 0;
    virtual void showManagerWindow() = 0;
    virtual bool hasMockDeviceDialog() const { return true; }
    virtual QDialog *openInputConfigDialog(Lzl::AbstractSyncManager *syncManager, QWidget *parent) = 0;
    virtual QDialog *openInputConfigDialogForPresetProvider(std::unique_ptr<Lzl::PresetProvider> provider,
                                                            QWidget *parent)
        = 0;
    virtual QDialog *openOutputConfigDialog(std::unique_ptr<Lzl::PresetProvider> provider,
                                            const Lzk::XoverPresetInfoProvider *infoProvider,
                                            std::shared_ptr<Lzl::PaddFacade> paddFacade,
                                            QWidget *parent)
        = 0;
    // selectionMode: one of the speaker-preset selection modes (default, replace, prototype).
    virtual QDialog *openSpeakerPresetSelectionZudDialog(std::unique_ptr<Lzl::PresetProvider> provider,
                                                         int selectionMode,
                                                         QWidget *parent)
        = 0;
    virtual QDialog *openReadOnlyPresetLibUpload(Lzk::Device *, QWidget *) { return nullptr; }
    virtual QDialog *openPresetLibUpdate(Lzk::Device *, QWidget *) { return nullptr; }
    virtual void showDddBrowser(std::shared_ptr<Lzl::ZsdDddFacade> facade, QWidget *parent) = 0;
    virtual void showPaddBrowser(std::shared_ptr<Lzl::PaddFacade> facade, QWidget *parent) = 0;
    virtual void showMockDeviceDialog() = 0;
    virtual void reservedOperation() {}
    virtual const Lzl::Zud::DeviceTypeExpert *deviceTypeExpert() const = 0;
    virtual void showDeviceInZud(Lzl::DeviceObject *object) = 0;
    virtual void triggerSyncForDeviceViaZud(Lzl::DeviceObject *object) = 0;
    virtual void openController(Lzl::AbstractSyncManager *syncManager) = 0;
    virtual void openUserPresetManager(Lzl::AbstractSyncManager *syncManager) = 0;
};

} // namespace Zks::Sui
