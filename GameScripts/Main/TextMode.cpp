/*
 * Defines the table that pairs the name of a text with a pointer to its member, so code can walk
 * the texts or find one by name without a branch per field. The entries are constant expressions,
 * so the table is ready before any dynamic initialiser runs.
 */
#include "GameScripts/Main/TextMode.h"

namespace GameMain {

// Takes the key and the member from one identifier, so the two cannot drift apart:
// Label_Data_Empty becomes Field{"Label_Data_Empty", &TextMode::Label_Data_Empty}. A name that is
// not a member does not compile.
#define GAMEMAIN_TEXT_FIELD(name) Field{#name, &TextMode::name}

// The size has to grow together with the list. One entry too many fails to compile, but one too
// few compiles and leaves a last entry whose Name and Member are null, which a loop over the table
// would then use.
const std::array<TextMode::Field, 47> TextMode::Fields = {{
    GAMEMAIN_TEXT_FIELD(Label_Load_Progress),
    GAMEMAIN_TEXT_FIELD(Label_Load_FirstUnpack),
    GAMEMAIN_TEXT_FIELD(Label_Load_Unpacking),
    GAMEMAIN_TEXT_FIELD(Label_Load_Checking),
    GAMEMAIN_TEXT_FIELD(Label_Load_Checked),
    GAMEMAIN_TEXT_FIELD(Label_Load_NoUpdateData),
    GAMEMAIN_TEXT_FIELD(Label_Load_Package),
    GAMEMAIN_TEXT_FIELD(Label_Load_Plantform),
    GAMEMAIN_TEXT_FIELD(Label_Load_Notice),
    GAMEMAIN_TEXT_FIELD(Label_Load_Force),
    GAMEMAIN_TEXT_FIELD(Label_Load_Force_WIFI),
    GAMEMAIN_TEXT_FIELD(Label_Load_Force_NO_WIFI),
    GAMEMAIN_TEXT_FIELD(Label_Load_Error),
    GAMEMAIN_TEXT_FIELD(Label_Load_FirstEntrerGame_Error),
    GAMEMAIN_TEXT_FIELD(Label_Load_UnpackComplete),
    GAMEMAIN_TEXT_FIELD(Label_Load_UnPackError),
    GAMEMAIN_TEXT_FIELD(Label_Load_Load_Progress),
    GAMEMAIN_TEXT_FIELD(Label_Load_Download_Progress),
    GAMEMAIN_TEXT_FIELD(Label_Load_Init),
    GAMEMAIN_TEXT_FIELD(Label_Net_UnReachable),
    GAMEMAIN_TEXT_FIELD(Label_Net_ReachableViaCarrierDataNetwork),
    GAMEMAIN_TEXT_FIELD(Label_Net_Error),
    GAMEMAIN_TEXT_FIELD(Label_Net_Changed),
    GAMEMAIN_TEXT_FIELD(Label_Data_Empty),
    GAMEMAIN_TEXT_FIELD(Label_Memory_Low),
    GAMEMAIN_TEXT_FIELD(Label_Memory_Low_Load),
    GAMEMAIN_TEXT_FIELD(Label_Memory_UnZip_Low),
    GAMEMAIN_TEXT_FIELD(Label_App_id),
    GAMEMAIN_TEXT_FIELD(Label_Res_id),
    GAMEMAIN_TEXT_FIELD(Label_Clear_Comfirm),
    GAMEMAIN_TEXT_FIELD(Label_RestartApp),
    GAMEMAIN_TEXT_FIELD(Label_DownLoadFailed),
    GAMEMAIN_TEXT_FIELD(Label_ClearConfig),
    GAMEMAIN_TEXT_FIELD(Label_RegionInfoIllegal),
    GAMEMAIN_TEXT_FIELD(Label_RemoteUrlisNull),
    GAMEMAIN_TEXT_FIELD(Label_FirstPackageNotFound),
    GAMEMAIN_TEXT_FIELD(Label_RequestReginInfo),
    GAMEMAIN_TEXT_FIELD(Label_RequestTimeOut),
    GAMEMAIN_TEXT_FIELD(Label_Region_ArgumentError),
    GAMEMAIN_TEXT_FIELD(Label_Region_IndexOutOfRange),
    GAMEMAIN_TEXT_FIELD(Label_Region_NonConfigApplication),
    GAMEMAIN_TEXT_FIELD(Label_Region_SystemError),
    GAMEMAIN_TEXT_FIELD(Label_PreventionOfAddiction),
    GAMEMAIN_TEXT_FIELD(Label_Btn_Update),
    GAMEMAIN_TEXT_FIELD(Label_Btn_Ignore),
    GAMEMAIN_TEXT_FIELD(Label_Btn_Package),
    GAMEMAIN_TEXT_FIELD(Label_ApplyProtocol),
}};

#undef GAMEMAIN_TEXT_FIELD

} // namespace GameMain
