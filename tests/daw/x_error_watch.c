/* Prints every X error the server sends to any client, through the RECORD
 * extension, until SIGINT or SIGTERM; then a line "errors N". A host test runs
 * it on a private X server to see errors on connections it does not own (a
 * plug-in's own display connection inside a DAW). "ready" is printed once
 * recording has started. */
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <signal.h>
#include <stdio.h>
#include <sys/select.h>

static volatile sig_atomic_t stopping;
static int errors;

static void stop (int sig)
{
    (void) sig;
    stopping = 1;
}

static void seen (XPointer unused, XRecordInterceptData* data)
{
    (void) unused;
    if (data->category == XRecordFromServer && data->data_len > 0 && data->data[0] == X_Error)
    {
        const xError* e = (const xError*) data->data;
        printf ("X error %u, request %u.%u, resource 0x%lx, client 0x%lx\n", e->errorCode, e->majorCode, e->minorCode,
                (unsigned long) e->resourceID, (unsigned long) data->id_base);
        fflush (stdout);
        ++errors;
    }
    XRecordFreeData (data);
}

int main (void)
{
    Display* control = XOpenDisplay (NULL);
    Display* data = XOpenDisplay (NULL);
    int major, minor;
    if (! control || ! data || ! XRecordQueryVersion (control, &major, &minor))
    {
        fprintf (stderr, "x_error_watch: no X display with RECORD\n");
        return 2;
    }
    XRecordRange* range = XRecordAllocRange();
    range->errors.first = 1;
    range->errors.last = 255;
    XRecordClientSpec clients = XRecordAllClients;
    XRecordContext context = XRecordCreateContext (control, 0, &clients, 1, &range, 1);
    XSync (control, False);
    if (! context || ! XRecordEnableContextAsync (data, context, seen, NULL))
    {
        fprintf (stderr, "x_error_watch: cannot start recording\n");
        return 2;
    }
    signal (SIGINT, stop);
    signal (SIGTERM, stop);
    printf ("ready\n");
    fflush (stdout);
    while (! stopping)
    {
        fd_set fds;
        FD_ZERO (&fds);
        FD_SET (ConnectionNumber (data), &fds);
        struct timeval tick = { 0, 50000 };
        select (ConnectionNumber (data) + 1, &fds, NULL, NULL, &tick);
        XRecordProcessReplies (data);
    }
    XRecordDisableContext (control, context);
    XSync (control, False);
    XRecordProcessReplies (data);
    printf ("errors %d\n", errors);
    return 0;
}
