/* A stand-in for the ALSA sequencer, preloaded into Qtractor on machines with
 * no sound devices: Qtractor will not start its engine without a sequencer,
 * and the tests need none of its MIDI. Every call that takes a sequencer
 * handle is answered here (the handle is never handed to the real library);
 * the info-struct helpers stay the real library's. The poll descriptor is a
 * pipe nobody writes to, so Qtractor's MIDI thread sleeps in poll(). */
#include <alsa/asoundlib.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

static int fake_seq; /* its address is the handle */
static int quiet[2] = { -1, -1 };

int snd_seq_open (snd_seq_t** seq, const char* name, int streams, int mode)
{
    (void) name, (void) streams, (void) mode;
    if (quiet[0] < 0 && pipe (quiet) != 0)
        return -errno;
    *seq = (snd_seq_t*) &fake_seq;
    return 0;
}

int snd_seq_poll_descriptors_count (snd_seq_t* s, short events)
{
    (void) s, (void) events;
    return 1;
}
int snd_seq_poll_descriptors (snd_seq_t* s, struct pollfd* pfds, unsigned int space, short events)
{
    (void) s;
    if (space < 1)
        return 0;
    pfds->fd = quiet[0];
    pfds->events = events;
    pfds->revents = 0;
    return 1;
}

/* Qtractor reads its own ports back and closes its engine if that fails; the
 * walks over other clients and ports end at once. */
#define ANSWER(value, name, ...)                                                                                       \
    int name (__VA_ARGS__) { return value; }
ANSWER (0, snd_seq_close, snd_seq_t* s)
ANSWER (128, snd_seq_client_id, snd_seq_t* s)
ANSWER (0, snd_seq_set_client_name, snd_seq_t* s, const char* n)
ANSWER (0, snd_seq_create_simple_port, snd_seq_t* s, const char* n, unsigned int c, unsigned int t)
ANSWER (0, snd_seq_delete_simple_port, snd_seq_t* s, int p)
ANSWER (0, snd_seq_alloc_queue, snd_seq_t* s)
ANSWER (0, snd_seq_free_queue, snd_seq_t* s, int q)
ANSWER (0, snd_seq_set_queue_tempo, snd_seq_t* s, int q, snd_seq_queue_tempo_t* t)
ANSWER (0, snd_seq_get_queue_tempo, snd_seq_t* s, int q, snd_seq_queue_tempo_t* t)
ANSWER (0, snd_seq_set_queue_timer, snd_seq_t* s, int q, snd_seq_queue_timer_t* t)
ANSWER (0, snd_seq_get_queue_status, snd_seq_t* s, int q, snd_seq_queue_status_t* t)
ANSWER (0, snd_seq_control_queue, snd_seq_t* s, int q, int type, int value, snd_seq_event_t* e)
ANSWER (0, snd_seq_drain_output, snd_seq_t* s)
ANSWER (0, snd_seq_drop_input, snd_seq_t* s)
ANSWER (0, snd_seq_drop_output, snd_seq_t* s)
ANSWER (-EAGAIN, snd_seq_event_input, snd_seq_t* s, snd_seq_event_t** e)
ANSWER (0, snd_seq_event_input_pending, snd_seq_t* s, int fetch)
ANSWER (0, snd_seq_event_output, snd_seq_t* s, snd_seq_event_t* e)
ANSWER (0, snd_seq_event_output_direct, snd_seq_t* s, snd_seq_event_t* e)
ANSWER (-ENOENT, snd_seq_get_any_client_info, snd_seq_t* s, int c, snd_seq_client_info_t* i)
ANSWER (-ENOENT, snd_seq_get_any_port_info, snd_seq_t* s, int c, int p, snd_seq_port_info_t* i)
ANSWER (0, snd_seq_get_port_info, snd_seq_t* s, int p, snd_seq_port_info_t* i)
ANSWER (0, snd_seq_set_port_info, snd_seq_t* s, int p, snd_seq_port_info_t* i)
ANSWER (-ENOENT, snd_seq_query_next_client, snd_seq_t* s, snd_seq_client_info_t* i)
ANSWER (-ENOENT, snd_seq_query_next_port, snd_seq_t* s, snd_seq_port_info_t* i)
ANSWER (-ENOENT, snd_seq_query_port_subscribers, snd_seq_t* s, snd_seq_query_subscribe_t* q)
ANSWER (0, snd_seq_subscribe_port, snd_seq_t* s, snd_seq_port_subscribe_t* p)
ANSWER (0, snd_seq_unsubscribe_port, snd_seq_t* s, snd_seq_port_subscribe_t* p)
ANSWER (0, snd_seq_remove_events, snd_seq_t* s, snd_seq_remove_events_t* r)
