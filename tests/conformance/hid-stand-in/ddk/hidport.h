/* Stand-in for the HID minidriver header: the DirectInput tests built here only declare a value of this type
   for the HID driver tests, which are not built. */
#ifndef KELVANE_STANDIN_DDK_HIDPORT_H
#define KELVANE_STANDIN_DDK_HIDPORT_H
#include <hidpi.h>
typedef struct _HID_DEVICE_ATTRIBUTES
{
    ULONG Size;
    USHORT VendorID;
    USHORT ProductID;
    USHORT VersionNumber;
    USHORT Reserved[11];
} HID_DEVICE_ATTRIBUTES, *PHID_DEVICE_ATTRIBUTES;
#endif
