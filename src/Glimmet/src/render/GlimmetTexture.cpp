/*
 * Threads each live texture onto one doubly linked list in order of construction: the constructor
 * appends, the destructor unlinks, and both hold the list's mutex. The sampler accessors touch
 * only the texture's own array and take no lock.
 */
#include "GlimmetTexture.h"

#include "CorvaneMutex.h"

namespace Glimmet {

namespace {

struct TextureList {
  Corvane::Mutex lock;
  ITexture* head = nullptr;
  ITexture* tail = nullptr;
};

// Built on first use so that textures made during static start-up find it.
TextureList& GlobalList() {
  static TextureList list;
  return list;
}

}  // namespace

ITexture::ITexture() {
  TextureList& list = GlobalList();
  Corvane::ScopedLock lock(list.lock);
  m_pPrev = list.tail;
  if (list.tail)
    list.tail->m_pNext = this;
  else
    list.head = this;
  list.tail = this;
}

ITexture::~ITexture() {
  TextureList& list = GlobalList();
  Corvane::ScopedLock lock(list.lock);
  // A null neighbour means this texture was an end of the list, so head or tail moves instead.
  if (m_pPrev)
    m_pPrev->m_pNext = m_pNext;
  else
    list.head = m_pNext;
  if (m_pNext)
    m_pNext->m_pPrev = m_pPrev;
  else
    list.tail = m_pPrev;
}

int ITexture::GetSamplerState(int index) const {
  if (index < 0 || index >= SamplerState_Num) return -1;
  return m_SamplerStates[index];
}

void ITexture::SetSamplerState(int index, int value) {
  if (index < 0 || index >= SamplerState_Num) return;
  m_SamplerStates[index] = value;
}

ITexture* ITexture::GetFirstTexture() {
  TextureList& list = GlobalList();
  Corvane::ScopedLock lock(list.lock);
  return list.head;
}

}  // namespace Glimmet
