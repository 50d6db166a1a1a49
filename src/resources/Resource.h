// Resource identities shared by Tavesk.rc and the COM layer.
#pragma once

#define IDS_TAVESK 1      // the control's user type name
#define IDS_TAVESK_PPG 2  // the property page's registered name
#define IDS_TAVESK_PPG_CAPTION 200
#define IDB_TAVESK 1             // toolbox bitmap
#define IDD_PROPPAGE_TAVESK 200  // property page template
#define IDR_TYPELIB 1
