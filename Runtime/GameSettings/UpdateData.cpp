/*
 * Registers the fields of the update-data document under their JSON keys, so that reflection can
 * fill an UpdateData. Renaming a string here changes which key is read.
 */
#include "GameSettings/UpdateData.h"

CORVEL_TYPE_FIELDS(QEL::UpdateData, "QEL.UpdateData", Corvel::Object)
{
    fields.Add("CurrentVersion", &QEL::UpdateData::CurrentVersion);
    fields.Add("UpdateType", &QEL::UpdateData::UpdateType);
    fields.Add("UpdateStyle", &QEL::UpdateData::UpdateStyle);
    fields.Add("UpdateNotice", &QEL::UpdateData::UpdateNotice);
    fields.Add("HostServerURL", &QEL::UpdateData::HostServerURL);
    fields.Add("FallbackHostServerURL", &QEL::UpdateData::FallbackHostServerURL);
    fields.Add("HostLoginServerURL", &QEL::UpdateData::HostLoginServerURL);
}
