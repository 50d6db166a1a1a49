// The protocol's own refusals (a malformed request, 413, 414, 431, a worker without its dictionary)
// answered with a JSON error body like every other error of the service.
#pragma once

#include "serve/ServeApi.h"

// The answer for one of the statuses the HTTP layer gives before a request reaches CServeApi:
// 400, 413, 414, 431, 500 or 503 (any other is answered as 400 is).
ServeAnswer ProtocolErrorAnswer(int status);
