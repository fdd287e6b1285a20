#ifndef KORIMO_FRESHVECTOR_H
#define KORIMO_FRESHVECTOR_H

// A QVector of plain values sized without being written: resize() would first
// fill it with zeros, a whole pass over memory that the caller is about to
// overwrite anyway. The caller writes every element before anyone reads it.
// A large one is backed by huge pages where the system has them.

#include "base/hugepages.h"

#include <QVector>

#include <new>

template<typename T>
class FreshVector
{
    static_assert(!QTypeInfo<T>::isComplex, "only for values that need no construction");

public:
    // `count` elements, their values unset; throws std::bad_alloc as QVector
    // does when the block cannot be had.
    static QVector<T> ofSize(int count)
    {
        if (count <= 0)
            return QVector<T>();
        QTypedArrayData<T>* block = QTypedArrayData<T>::allocate(size_t(count));
        if (!block)
            throw std::bad_alloc();
        block->size = count;
        HugePages::advise(block->data(), size_t(count) * sizeof(T));
        return QVector<T>(QArrayDataPointerRef<T>{block});
    }
};

#endif
