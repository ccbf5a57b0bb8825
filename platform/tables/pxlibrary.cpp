// pxlib loaded when the program first needs it. The library brings
// libgsf and with it GLib, GIO and libxml2, which every start of the
// program paid for, while only the Paradox tables use it. The functions of
// pxlib the table layer calls are defined here under the library's own
// names (declared by its header, which checks each signature; the two the
// header leaves out are declared as the table layer declares them) and
// pass the call to the library, loaded with all of them on the first call.
// A library that cannot be loaded fails that call with an error naming it.
#include "platform/errors/exception.h"

#include <QString>

extern "C" {
#include <paradox.h>
}

#include <dlfcn.h>

#include <mutex>

// The header has no declaration for this function or the next one, so nothing checks these two
// signatures against the library. dlsym yields a bare address, and a wrong parameter here would
// compile and fail only when called. The extern "C" also carries over to the definitions at the
// end, giving them the unmangled names that callers link to.
extern "C" void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
    unsigned long blocksize, unsigned long blockno);
extern "C" long px_passwd_checksum(const char* password);
// One list drives both the pointer members of TPxApi and their lookup by name, so the two cannot
// drift apart. A function added here also needs a forwarding definition below, and must be
// declared before this point because its type is taken from that declaration. A name the library
// does not export makes the whole load count as failed.
#define DX_PX_FUNCTIONS(X)                                                                                   \
    X(PX_GregorianToSdn)                                                                                     \
    X(PX_SdnToGregorian)                                                                                     \
    X(PX_close)                                                                                              \
    X(PX_create_file)                                                                                        \
    X(PX_create_fp)                                                                                          \
    X(PX_delete)                                                                                             \
    X(PX_get_data_alpha)                                                                                     \
    X(PX_get_data_bcd)                                                                                       \
    X(PX_get_data_blob)                                                                                      \
    X(PX_get_data_byte)                                                                                      \
    X(PX_get_data_bytes)                                                                                     \
    X(PX_get_data_double)                                                                                    \
    X(PX_get_data_graphic)                                                                                   \
    X(PX_get_data_long)                                                                                      \
    X(PX_get_data_short)                                                                                     \
    X(PX_get_fields)                                                                                         \
    X(PX_get_num_fields)                                                                                     \
    X(PX_get_num_records)                                                                                    \
    X(PX_get_record)                                                                                         \
    X(PX_get_recordsize)                                                                                     \
    X(PX_new)                                                                                                \
    X(PX_new2)                                                                                               \
    X(PX_open_file)                                                                                          \
    X(PX_open_fp)                                                                                            \
    X(PX_put_data_alpha)                                                                                     \
    X(PX_put_data_bcd)                                                                                       \
    X(PX_put_data_byte)                                                                                      \
    X(PX_put_data_double)                                                                                    \
    X(PX_put_data_long)                                                                                      \
    X(PX_put_data_short)                                                                                     \
    X(PX_put_record)                                                                                         \
    X(PX_set_blob_file)                                                                                      \
    X(PX_set_parameter)                                                                                      \
    X(PX_set_value)                                                                                          \
    X(PX_strdup)                                                                                             \
    X(PX_write_primary_index)                                                                                \
    X(px_decrypt_db_block)                                                                                   \
    X(px_passwd_checksum)
namespace {

// The header's names of the callback types of PX_new2.
using PxErrorHandler = void (*)(pxdoc_t*, int, const char*, void*);
using PxAlloc = void* (*)(pxdoc_t*, size_t, const char*);
using PxRealloc = void* (*)(pxdoc_t*, void*, size_t, const char*);
using PxFree = void (*)(pxdoc_t*, void*);

// One pointer per listed function, null until Library() fills it in.
struct TPxApi {
// For PX_new this gives "decltype(&::PX_new) PX_new = nullptr;". The leading :: picks the global
// function, since the member being declared has the same name.
#define DX_PX_MEMBER(name) decltype(&::name) name = nullptr;
    DX_PX_FUNCTIONS(DX_PX_MEMBER)
#undef DX_PX_MEMBER
};

// Outcome of the single load attempt. An empty error means that every pointer in api is set;
// otherwise some or all of them are null and api must not be used.
struct TPxLibrary {
    TPxApi api;
    QString error;  // why the library or one of its functions is missing
};

// Loads the library on the first call and returns the same static object from then on. A failure
// is kept as well: later calls see the recorded error and do not try again.
const TPxLibrary& Library()
{
    static TPxLibrary lib;
    static std::once_flag once;
    // Threads arriving during the load wait here until it has finished, so none sees a half-filled
    // api. The lambda returns normally on failure too, which marks the flag as done.
    std::call_once(once, [] {
        // Kept loaded for the life of the process.
        void* handle = dlopen(DX_PXLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW binds the library's functions at load time, so an unresolved one in it or its
        // dependencies shows up here as a null handle and not in the middle of a later call.
        if (!handle) {
            // dlerror describes the latest failure and clears it when read, so it is fetched once,
            // before any other dl call.
            lib.error = QString::fromLocal8Bit(dlerror());
            return;
        }
// The lookup goes through the handle, so it finds the library's function and not the forwarder of
// the same name in this program, which would call itself without end. Only the first missing name
// is kept as the error; the remaining names are still looked up.
#define DX_PX_RESOLVE(name)                                                                                  \
    lib.api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                \
    if (!lib.api.name && lib.error.isEmpty()) lib.error = QStringLiteral(#name);
        // Names are resolved in list order: if PX_new and PX_strdup were both missing, the error
        // would read PX_new.
        DX_PX_FUNCTIONS(DX_PX_RESOLVE)
#undef DX_PX_RESOLVE
    });
    return lib;
}

// Gate that the forwarders below pass through. It throws before anything reaches the library, so a
// failed call leaves the caller's buffers and output pointers untouched.
const TPxApi& Api()
{
    const TPxLibrary& lib = Library();
    // One missing function blocks all of them: without PX_put_data_bcd even PX_get_fields throws.
    // The exception is raised anew on each call.
    if (!lib.error.isEmpty())
        throw Exception(QStringLiteral("Knihovnu tabulek Paradoxu %1 nelze načíst: %2")
                            .arg(QStringLiteral(DX_PXLIB_SONAME), lib.error));
    // All pointers are non-null here, which is why the forwarders call through them unchecked.
    return lib.api;
}

}  // namespace

// Each of pxlib's functions above. Freeing a document needs no library when
// there is none to free (none can have been made without it).
long int PX_GregorianToSdn(int year, int month, int day) { return Api().PX_GregorianToSdn(year, month, day); }
// C linkage comes from the earlier declaration, so it is not repeated. Inside the body, the name
// after Api() is the struct's pointer, not this function, so there is no recursion.
void PX_SdnToGregorian(long int sdn, int* pYear, int* pMonth, int* pDay)
{
    Api().PX_SdnToGregorian(sdn, pYear, pMonth, pDay);
}
void PX_close(pxdoc_t* pxdoc)
{
    // Without the check, cleanup after a failed PX_new would throw a second time.
    if (pxdoc) Api().PX_close(pxdoc);
}
int PX_create_file(pxdoc_t* pxdoc, pxfield_t* pxf, int numfields, const char* filename, int type)
{
    return Api().PX_create_file(pxdoc, pxf, numfields, filename, type);
}
int PX_create_fp(pxdoc_t* pxdoc, pxfield_t* pxf, int numfields, FILE* fp, int type)
{
    return Api().PX_create_fp(pxdoc, pxf, numfields, fp, type);
}
void PX_delete(pxdoc_t* pxdoc)
{
    if (pxdoc) Api().PX_delete(pxdoc);
}
// The text comes back in a buffer that the tests release with px->free, the document's own
// function pointer, which needs no forwarder.
int PX_get_data_alpha(pxdoc_t* pxdoc, char* data, int len, char** value)
{
    return Api().PX_get_data_alpha(pxdoc, data, len, value);
}
// The tests pass the field's px_fdc as len here, not its byte length px_flen.
int PX_get_data_bcd(pxdoc_t* pxdoc, unsigned char* data, int len, char** value)
{
    return Api().PX_get_data_bcd(pxdoc, data, len, value);
}
int PX_get_data_blob(pxdoc_t* pxdoc, const char* data, int len, int* mod, int* blobsize, char** value)
{
    return Api().PX_get_data_blob(pxdoc, data, len, mod, blobsize, value);
}
int PX_get_data_byte(pxdoc_t* pxdoc, char* data, int len, char* value)
{
    return Api().PX_get_data_byte(pxdoc, data, len, value);
}
int PX_get_data_bytes(pxdoc_t* pxdoc, char* data, int len, char** value)
{
    return Api().PX_get_data_bytes(pxdoc, data, len, value);
}
int PX_get_data_double(pxdoc_t* pxdoc, char* data, int len, double* value)
{
    return Api().PX_get_data_double(pxdoc, data, len, value);
}
int PX_get_data_graphic(pxdoc_t* pxdoc, const char* data, int len, int* mod, int* blobsize, char** value)
{
    return Api().PX_get_data_graphic(pxdoc, data, len, mod, blobsize, value);
}
// The tests read integers, dates and times through this one, the latter two as day and millisecond
// counts.
int PX_get_data_long(pxdoc_t* pxdoc, char* data, int len, long* value)
{
    return Api().PX_get_data_long(pxdoc, data, len, value);
}
int PX_get_data_short(pxdoc_t* pxdoc, char* data, int len, short int* value)
{
    return Api().PX_get_data_short(pxdoc, data, len, value);
}
pxfield_t* PX_get_fields(pxdoc_t* pxdoc) { return Api().PX_get_fields(pxdoc); }
int PX_get_num_fields(pxdoc_t* pxdoc) { return Api().PX_get_num_fields(pxdoc); }
int PX_get_num_records(pxdoc_t* pxdoc) { return Api().PX_get_num_records(pxdoc); }
// The buffer must hold PX_get_recordsize bytes. Records count from 0, and the tests take a null
// result as failure.
char* PX_get_record(pxdoc_t* pxdoc, int recno, char* data) { return Api().PX_get_record(pxdoc, recno, data); }
int PX_get_recordsize(pxdoc_t* pxdoc) { return Api().PX_get_recordsize(pxdoc); }
pxdoc_t* PX_new() { return Api().PX_new(); }
pxdoc_t* PX_new2(PxErrorHandler errorhandler, PxAlloc allocproc, PxRealloc reallocproc, PxFree freeproc)
{
    return Api().PX_new2(errorhandler, allocproc, reallocproc, freeproc);
}
int PX_open_file(pxdoc_t* pxdoc, const char* filename) { return Api().PX_open_file(pxdoc, filename); }
int PX_open_fp(pxdoc_t* pxdoc, FILE* fp) { return Api().PX_open_fp(pxdoc, fp); }
void PX_put_data_alpha(pxdoc_t* pxdoc, char* data, int len, char* value)
{
    Api().PX_put_data_alpha(pxdoc, data, len, value);
}
void PX_put_data_bcd(pxdoc_t* pxdoc, char* data, int len, char* value)
{
    Api().PX_put_data_bcd(pxdoc, data, len, value);
}
void PX_put_data_byte(pxdoc_t* pxdoc, char* data, int len, char value)
{
    Api().PX_put_data_byte(pxdoc, data, len, value);
}
void PX_put_data_double(pxdoc_t* pxdoc, char* data, int len, double value)
{
    Api().PX_put_data_double(pxdoc, data, len, value);
}
// Takes an int, although PX_get_data_long hands back a long.
void PX_put_data_long(pxdoc_t* pxdoc, char* data, int len, int value)
{
    Api().PX_put_data_long(pxdoc, data, len, value);
}
void PX_put_data_short(pxdoc_t* pxdoc, char* data, int len, short int value)
{
    Api().PX_put_data_short(pxdoc, data, len, value);
}
int PX_put_record(pxdoc_t* pxdoc, char* data) { return Api().PX_put_record(pxdoc, data); }
int PX_set_blob_file(pxdoc_t* pxdoc, const char* filename) { return Api().PX_set_blob_file(pxdoc, filename); }
// The tests set "password" after opening the file and before reading records.
int PX_set_parameter(pxdoc_t* pxdoc, const char* name, const char* value)
{
    return Api().PX_set_parameter(pxdoc, name, value);
}
// A float holds whole numbers exactly only up to 16777216; 16777217 would arrive as 16777216.
int PX_set_value(pxdoc_t* pxdoc, const char* name, float value)
{
    return Api().PX_set_value(pxdoc, name, value);
}
char* PX_strdup(pxdoc_t* pxdoc, const char* str) { return Api().PX_strdup(pxdoc, str); }
int PX_write_primary_index(pxdoc_t* pxdoc, pxdoc_t* pxindex)
{
    return Api().PX_write_primary_index(pxdoc, pxindex);
}
// Works without a document, so this may be the call that first loads the library.
void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption,
    unsigned long blocksize, unsigned long blockno)
{
    Api().px_decrypt_db_block(src, dest, encryption, blocksize, blockno);
}
long px_passwd_checksum(const char* password) { return Api().px_passwd_checksum(password); }
