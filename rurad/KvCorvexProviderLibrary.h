#ifndef KV_CORVEX_PROVIDER_LIBRARY_H
#define KV_CORVEX_PROVIDER_LIBRARY_H
/* The contract of a "CORVEX" data provider library, in C, for a provider written in any
 * language that can export C functions.
 *
 * A provider is a shared library named after its ProgID, "<ProgID>.so" (for example
 * "Sklad.Provider.1.so"), in the folder "providers/" of the program's library folder (the
 * program's "dll/" folder, or the folder KV_LIBRARY_PATH names). The ProgID is matched without
 * regard to letter case. The library exports, with C linkage:
 *
 *     int KvCorvexCreateProvider(const char* progId, void** object,
 *                                const KvCorvexProviderCalls** calls);
 *
 * which makes one provider object for the ProgID it is given (the library's own name), sets
 * *object and *calls and returns 0; any other result means the object was not made.
 *
 * Every call of the table gets the object first. Texts are UTF-8 and end with a zero byte; a text
 * the provider returns stays valid until its next call on the same object. A call that fails
 * returns a value other than 0, and LastError then gives its reason (shown to the user).
 * Lists (objects, tables, fields, parameters) are one name a line. Data, a record and a change
 * are data packets: the XML of a client data set (<DATAPACKET Version="2.0"> with its
 * <METADATA><FIELDS> and <ROWDATA>), as the program's README describes them.
 */

#ifdef __cplusplus
extern "C" {
#endif

#define KV_CORVEX_CONTRACT_VERSION 1

/* The texts GetText reads and SetText writes. */
enum KvCorvexText {
    kvcCurrentObject = 0,     /* get, set */
    kvcCurrentTable = 1,      /* get, set */
    kvcQueryText = 2,         /* get, set */
    kvcFields = 3,            /* get: the fields of the current source */
    kvcConnectionString = 4,  /* get, set */
    kvcInfo = 5,              /* get: a description of the provider */
    kvcData = 6,              /* get: the prepared data as a data packet */
    kvcObjects = 7,           /* get */
    kvcTables = 8,            /* get: the tables of the current object */
    kvcCurrentFields = 9,     /* get, set: the chosen fields */
    kvcParameters = 10        /* get */
};

typedef struct KvCorvexProviderCalls {
    /* KV_CORVEX_CONTRACT_VERSION of the header the library was built with. */
    int Version;
    /* Frees the object; nothing is called on it afterwards. */
    void (*Release)(void* object);
    /* The reason of the object's last failed call. */
    const char* (*LastError)(void* object);
    int (*GetText)(void* object, int what, const char** value);
    int (*SetText)(void* object, int what, const char* value);
    /* The kind of source; its values belong to the provider. */
    int (*GetProviderType)(void* object, int* value);
    int (*SetProviderType)(void* object, int value);
    /* *value: 1 while connected, else 0. */
    int (*GetConnected)(void* object, int* value);
    int (*Connect)(void* object);
    int (*Disconnect)(void* object);
    /* Prepares the data that kvcData then gives. */
    int (*Prepare)(void* object);
    int (*ExecuteQuery)(void* object, const char* query);
    /* Positions the provider on the record of a one-record data packet. Every change is sent
     * after the provider was positioned on its record. */
    int (*GotoRecord)(void* object, const char* record);
    /* Applies one change: kind "insert", "update" or "delete", the record as a one-record data
     * packet (for a delete, the record as it was); maxErrors -1 means no limit. */
    int (*ApplyUpdate)(void* object, const char* kind, const char* record, int maxErrors, int* errorCount);
} KvCorvexProviderCalls;

typedef int (*KvCorvexCreateProviderFunction)(const char* progId, void** object, const KvCorvexProviderCalls** calls);

#ifdef __cplusplus
}
#endif

#endif
