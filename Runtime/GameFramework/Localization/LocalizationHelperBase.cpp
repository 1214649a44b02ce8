/*
 * Registers the helper interface and the component base with the type system.
 */
#include "GameFramework/Localization/LocalizationHelperBase.h"

CORVEL_INTERFACE(QEL::ILocalizationHelper, "QEL.ILocalizationHelper")
CORVEL_TYPE(QEL::LocalizationHelperBase, "QEL.LocalizationHelperBase", Corvel::Component, QEL::ILocalizationHelper)
