// SPDX-License-Identifier: MIT
// Counted containers of fixed capacity: plain vectors and matrices (a row-pointer
// array over rows that lie side by side in one block) and the closed vector and
// closed matrix that carry
// them with their capacity and used counts. Everything is allocated once at start
// and reused for every sample; the reset between samples clears only what the
// previous sample filled. A failed allocation leaves a null pointer; the owner of the
// container reports it.
//
// Storage comes zeroed from the allocator, and a decoder writes only within the used
// counts or notes what it writes beyond them; so the cells outside the counts and
// the noted extent are zero, and the full clear clears just the inside. At start it
// touches nothing, and a capacity's pages are only mapped once a sample fills them.
//
// Element types are plain records (integers, characters, StatData, OffsScale,
// ScanRate); their zero value is the value-initialised record, every byte zero.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace capsift {

template <class T>
struct ClosedVector {
    T* data;          // storage of maxsize elements
    int32_t maxsize;  // capacity; set when made
    int32_t size;     // elements filled for the current sample
};

template <class T>
struct ClosedMatrix {
    T** data;            // maxrowsize row pointers, each row maxcolsize elements
    int32_t maxrowsize;  // row capacity
    int32_t rowsize;     // rows filled for the current sample
    int32_t maxcolsize;  // column capacity
    int32_t colsize;     // columns filled for the current sample; one count for all rows
    // Extent that decoders wrote, which can exceed the used counts (a row longer than
    // the column count, a text row). The reset clears it too, so that nothing of one
    // sample shows in the next; writers never look at it.
    int32_t written_rows;
    int32_t written_cols;
};

// Plain arrays.

template <class T>
T* make_vector(int32_t n) {
    static_assert(std::is_trivially_copyable_v<T>);
    return n < 0 ? nullptr : static_cast<T*>(std::calloc(n > 0 ? n : 1, sizeof(T)));
}

template <class T>
void inic_vector(T* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        v[i] = T{};
    }
}

template <class T>
void free_vector(T* v) {
    std::free(v);
}

// The allocator hands out a block of MAPPED_BLOCK_BYTES or more freshly mapped from the
// system, zero without being written (the C library's default threshold for that); a
// smaller block it clears by hand, which maps every page of it. A block of
// HAND_CLEARED_LIMIT bytes or more, the off-scale matrix's, is asked for at the mapped
// size, so that a run maps only the pages that its samples fill.
inline constexpr std::size_t MAPPED_BLOCK_BYTES = 131072;
inline constexpr std::size_t HAND_CLEARED_LIMIT = 16384;

// The elements to ask for, for a block of `cells` elements.
template <class T>
std::size_t block_cells(std::size_t cells) {
    constexpr std::size_t mapped = (MAPPED_BLOCK_BYTES + sizeof(T) - 1) / sizeof(T);
    return cells >= HAND_CLEARED_LIMIT / sizeof(T) && cells < mapped ? mapped : cells;
}

// A failed row-pointer array gives null; when the block of the rows fails, every row
// pointer is null, and the owner reports each failed row. The rows share one block, so
// that a matrix of some size comes freshly mapped from the system (see block_cells).
template <class T>
T** make_matrix(int32_t nrow, int32_t ncol) {
    T** m = nrow < 0 ? nullptr : static_cast<T**>(std::calloc(nrow > 0 ? nrow : 1, sizeof(T*)));
    if (m == nullptr) {
        return nullptr;
    }
    const std::size_t cells = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
    T* rows = nrow == 0 || ncol < 0
                  ? nullptr
                  : static_cast<T*>(std::calloc(block_cells<T>(cells > 0 ? cells : 1), sizeof(T)));
    for (int32_t r = 0; r < nrow; ++r) {
        m[r] = rows == nullptr ? nullptr : rows + static_cast<std::size_t>(r) * ncol;
    }
    return m;
}

template <class T>
void inic_matrix(T** m, int32_t nrow, int32_t ncol) {
    for (int32_t r = 0; r < nrow; ++r) {
        inic_vector(m[r], ncol);
    }
}

// The block of the rows starts at the first row.
template <class T>
void free_matrix(T** m, int32_t nrow) {
    if (m == nullptr) {
        return;
    }
    if (nrow > 0) {
        std::free(m[0]);
    }
    std::free(m);
}

// Closed vector.

template <class T>
void make_closed_vector(ClosedVector<T>& cv, int32_t n) {
    cv.data = make_vector<T>(n);
    cv.maxsize = n;
    cv.size = 0;
}

// Clears the used part; the count keeps its value for the next decoder to overwrite.
template <class T>
void inic_filled_closed_vector(ClosedVector<T>& cv) {
    inic_vector(cv.data, cv.size < cv.maxsize ? cv.size : cv.maxsize);
}

template <class T>
void inic_closed_vector(ClosedVector<T>& cv) {
    inic_filled_closed_vector(cv);
    cv.size = 0;
}

template <class T>
void free_closed_vector(ClosedVector<T>& cv) {
    free_vector(cv.data);
    cv.data = nullptr;
}

// Closed matrix.

template <class T>
void make_closed_matrix(ClosedMatrix<T>& cm, int32_t nrow, int32_t ncol) {
    cm.data = make_matrix<T>(nrow, ncol);
    cm.maxrowsize = nrow;
    cm.rowsize = 0;
    cm.maxcolsize = ncol;
    cm.colsize = 0;
    cm.written_rows = 0;
    cm.written_cols = 0;
}

// Records that a decoder wrote `ncol` columns of row `row`.
template <class T>
void note_written(ClosedMatrix<T>& cm, int32_t row, int32_t ncol) {
    if (row + 1 > cm.written_rows) {
        cm.written_rows = row + 1;
    }
    if (ncol > cm.written_cols) {
        cm.written_cols = ncol;
    }
}

// Clears the used corner, and whatever else decoders wrote; both counts keep their
// values for the next decoder to overwrite.
template <class T>
void inic_filled_closed_matrix(ClosedMatrix<T>& cm) {
    auto larger = [](int32_t a, int32_t b) { return a > b ? a : b; };
    auto within = [](int32_t n, int32_t cap) { return n < cap ? n : cap; };
    int32_t rows = within(larger(cm.rowsize, cm.written_rows), cm.maxrowsize);
    int32_t cols = within(larger(cm.colsize, cm.written_cols), cm.maxcolsize);
    if (cols > 0) {
        inic_matrix(cm.data, rows, cols);
    }
    cm.written_rows = 0;
    cm.written_cols = 0;
}

template <class T>
void inic_closed_matrix(ClosedMatrix<T>& cm) {
    inic_filled_closed_matrix(cm);
    cm.rowsize = 0;
    cm.colsize = 0;
}

template <class T>
void free_closed_matrix(ClosedMatrix<T>& cm) {
    free_matrix(cm.data, cm.maxrowsize);
    cm.data = nullptr;
}

}  // namespace capsift
