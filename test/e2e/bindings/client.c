// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A companion in C on the bindings gdbus-codegen generates from the
// interface file: owns vestrel.Vestrel, reads Context, commits TEXT to the
// current focus number. One line for each reply on standard output.
//   vestrel-bindings-client TEXT
#include "vestrel-input1.h"

#include <stdio.h>

static void nameAcquired(GDBusConnection *connection, const gchar *name,
                         gpointer data) {
    (void)connection;
    (void)name;
    *(int *)data = 1;
}

static void nameLost(GDBusConnection *connection, const gchar *name,
                     gpointer data) {
    (void)connection;
    (void)name;
    *(int *)data = -1;
}

// Owns the name the addon answers to: 1 owned, -1 held by another program.
static int ownName(GDBusConnection *connection) {
    // Stays 0 until one of the two callbacks has written its answer through the data pointer.
    int owned = 0;
    // Without queueing the bus refuses a held name at once, so nameLost runs and the wait below
    // ends instead of lasting until the other owner leaves.
    guint id = g_bus_own_name_on_connection(
        connection, "vestrel.Vestrel", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        nameAcquired, nameLost, &owned, NULL);
    while (owned == 0) {
        // GLib delivers the callbacks through the main context. No main loop runs here, so it is
        // turned by hand; TRUE makes it sleep until something arrives.
        g_main_context_iteration(NULL, TRUE);
    }
    if (owned < 0) {
        // Only a failed attempt is withdrawn. On success the name must stay owned for the calls
        // that follow.
        g_bus_unown_name(id);
    }
    return owned;
}

// Takes over the error and frees it; NULL is for failures that have none. Returns 1 so that main()
// can hand it on as the exit status, apart from 2 for wrong usage.
static int fail(const char *what, GError *error) {
    if (error) {
        fprintf(stderr, "vestrel-bindings-client: %s: %s\n", what,
                error->message);
        g_error_free(error);
    } else {
        fprintf(stderr, "vestrel-bindings-client: %s\n", what);
    }
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vestrel-bindings-client TEXT\n");
        return 2;
    }
    GError *error = NULL;
    GDBusConnection *connection =
        g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
    if (!connection) {
        return fail("session bus", error);
    }
    if (ownName(connection) < 0) {
        return fail("vestrel.Vestrel is held by another program", NULL);
    }
    // With auto-start off the proxy is created even if the service is not running, and its absence
    // shows up as an error of the first call.
    VestrelInput1 *input = vestrel_input1_proxy_new_sync(
        connection,
        G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START |
            G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES,
        "org.fcitx.Fcitx5", "/vestrel/Input", NULL, &error);
    if (!input) {
        return fail("proxy", error);
    }

    gint number = 0;
    gboolean reachable = FALSE;
    // The calls fill these with memory that belongs to the caller, hence the frees at the end.
    gchar **kinds = NULL;
    gchar *program = NULL;
    gchar *frontend = NULL;
    gchar *position = NULL;
    if (!vestrel_input1_call_context_sync(input, &number, &reachable, &kinds,
                                          &program, &frontend, &position, NULL,
                                          &error)) {
        return fail("Context", error);
    }
    // Joins the NULL-terminated list into a new string, which is empty when there are no kinds.
    gchar *kindList = g_strjoinv(",", kinds);
    printf("context number=%d reachable=%d kinds=%s program=%s frontend=%s "
           "position=%s\n",
           number, reachable, kindList, program, frontend, position);

    gint code = 0;
    gint job = 0;
    gint delivered = 0;
    // A refused commit is still a reply: it is printed with its code and gives exit status 1 at
    // the end. Only a failed call goes to fail().
    if (!vestrel_input1_call_commit_sync(input, number, argv[1], 0, 0, &code,
                                         &job, &delivered, NULL, &error)) {
        return fail("Commit", error);
    }
    printf("commit code=%d job=%d delivered=%d\n", code, job, delivered);

    g_free(kindList);
    g_strfreev(kinds);
    g_free(program);
    g_free(frontend);
    g_free(position);
    g_object_unref(input);
    g_object_unref(connection);
    return code == 0 ? 0 : 1;
}
