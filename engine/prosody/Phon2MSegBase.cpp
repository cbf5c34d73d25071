#include "engine/prosody/Phon2MSegBase.h"


namespace snv {

Phon2MSegBase::~Phon2MSegBase() = default;

const char* Phon2MSegBase::GetName() const { return "Phon2MSegBase"; }

int Phon2MSegBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

}  // namespace snv
