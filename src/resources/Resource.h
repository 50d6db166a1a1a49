// Resource identities shared by Tavesk.rc and the COM layer.
#pragma once

#define IDS_TAVESK 1      // the control's user type name
#define IDS_TAVESK_PPG 2  // the property page's registered name
#define IDS_TAVESK_PPG_CAPTION 200
#define IDB_TAVESK 1             // toolbox bitmap
#define IDD_PROPPAGE_TAVESK 200  // property page template
#define IDR_TYPELIB 1

// The two registered names, shared by the string table and the registry table
// (src/shells/com/RegistrationTable.h).
#define TAVESK_TEXT_CONTROL L"Tavesk Control"
// Taveskﾌﾟﾛﾊﾟﾃｨﾍﾟｰｼﾞ
#define TAVESK_TEXT_PROPPAGE \
    L"Tavesk\xFF8C\xFF9F\xFF9B\xFF8A\xFF9F\xFF83\xFF68\xFF8D\xFF9F\xFF70\xFF7C\xFF9E"
