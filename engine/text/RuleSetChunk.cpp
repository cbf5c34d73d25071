/*
 * Switches a rule-set module to the component a chunk names, taking the chunk first if its UUID is
 * new; the UUID is looked up before the rule text is checked, so a held component becomes current
 * whatever the chunk's data says.
 */
#include "engine/text/RuleSetChunk.h"

#include <cstring>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/Base.h"
#include "engine/framework/Status.h"

namespace snv {

bool HoldsRuleText(ChunkNode& chunk) {
  const ChunkNode* iver = chunk.FindChild(ChunkIdIVER);
  // The length test comes before memcmp, which would otherwise read beyond a payload of fewer than
  // four bytes.
  if (iver == nullptr || iver->IsContainer() || iver->Data().Length() < 4 ||
      std::memcmp(iver->Data().Data(), AcceptedInterfaceVersion, 4) != 0)
    return false;
  const ChunkNode* data = chunk.FindChild(ChunkIdDATA);
  return data != nullptr && !data->IsContainer() && data->Data().Length() > 0 && data->Data().Data()[0] != 0;
}

int LoadRuleSetChunk(Base& module, ComponentList& components, ChunkNode* chunk) {
  if (chunk == nullptr) return 0;
  if (chunk->Id() != components.Id()) return module.PassChunk(chunk);
  Uuid uuid;
  if (!ReadComponentUuid(*chunk, uuid)) return 0;
  if (components.MakeCurrent(uuid)) return 1;
  if (!HoldsRuleText(*chunk)) {
    lastStatus = StatusBadData;
    return 0;
  }
  return components.Take(*chunk);
}

}  // namespace snv
