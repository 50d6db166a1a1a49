#include "control/TaveskCtrl.h"

void CTaveskCtrl::OnSzFullAddressChanged() {}
