#include "GameFramework/Setting/SettingHelperBase.h"

CORVEL_INTERFACE(QEL::ISettingHelper, "QEL.ISettingHelper")
CORVEL_TYPE(QEL::SettingHelperBase, "QEL.SettingHelperBase", QEL::ISettingHelper)
