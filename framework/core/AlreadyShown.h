#pragma once
// A failure the user was already told of in the same action, raised again only to stop the work
// that depended on it: no error window shows it a second time.
#include "framework/core/Exception.h"

class EAlreadyShown : public EAbort {
public:
    using EAbort::EAbort;
};
