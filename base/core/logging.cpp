#include "logging.h"

Q_LOGGING_CATEGORY(lcCore, "zk.base.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPresetTree, "zk.base.presettree", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDevice, "zk.base.device", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConfig, "zk.base.config", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "zk.base.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDsp, "zk.base.dsp", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBinary, "zk.base.binary", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCrypto, "zk.base.crypto", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFirmware, "zk.base.firmware", QtWarningMsg)
Q_LOGGING_CATEGORY(lcProtocol, "zk.base.protocol", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlot, "zk.base.plot", QtWarningMsg)
