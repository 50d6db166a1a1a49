#include "control/TaveskCtrl.h"

std::string CTaveskCtrl::AddressChoice(const std::string&) { return {}; }

std::string CTaveskCtrl::GetAddress(const std::string&) { return {}; }

void CTaveskCtrl::OnSzFullAddressChanged() {}
