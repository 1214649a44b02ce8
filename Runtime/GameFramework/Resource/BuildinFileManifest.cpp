/*
 * Registers the manifest type and exposes its file list by name.
 */
#include "GameFramework/Resource/BuildinFileManifest.h"

CORVEL_TYPE_FIELDS(QEL::BuildinFileManifest, "QEL.BuildinFileManifest", Corvel::Object)
{
    fields.Add("BuildinFiles", &QEL::BuildinFileManifest::BuildinFiles);
}
