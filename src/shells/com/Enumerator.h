// A COM enumerator over a fixed list of items, for IEnumConnectionPoints and IEnumOLEVERB.
// `Copy` hands an item to the caller: an AddRef for interface pointers, a task-memory copy of the
// verb name for OLEVERB. `Free` must accept a value-initialised item.
#pragma once

#include <windows.h>

#include <vector>

#include "Module.h"

template <typename IEnum, typename Item, const IID* pIID, void (*Copy)(const Item&, Item&),
          void (*Free)(Item&)>
class CEnumerator final : public IEnum {
public:
    explicit CEnumerator(std::vector<Item> items, std::size_t pos = 0)
        : m_items(std::move(items)), m_pos(pos) {
        ModuleObjectCreated();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *pIID)) {
            *ppv = static_cast<IEnum*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_nRef); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = InterlockedDecrement(&m_nRef);
        if (n == 0) delete this;
        return n;
    }

    STDMETHODIMP Next(ULONG celt, Item* rgelt, ULONG* pceltFetched) override {
        if (!rgelt || (celt > 1 && !pceltFetched)) return E_POINTER;
        ULONG fetched = 0;
        while (fetched < celt && m_pos < m_items.size()) Copy(m_items[m_pos++], rgelt[fetched++]);
        if (pceltFetched) *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG celt) override {
        const std::size_t left = m_items.size() - m_pos;
        m_pos += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnum** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        *ppEnum = nullptr;
        try {
            auto* clone = new CEnumerator(std::vector<Item>(m_items.size()), m_pos);
            for (std::size_t i = 0; i < m_items.size(); ++i) Copy(m_items[i], clone->m_items[i]);
            *ppEnum = clone;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    ~CEnumerator() {
        for (Item& item : m_items) Free(item);
        ModuleObjectDestroyed();
    }

    LONG m_nRef = 1;
    std::vector<Item> m_items;  // owned: each item as Copy made it
    std::size_t m_pos;
};
