/*
 * Runs the headset equaliser inside PipeWire, on a thread loop of its own. Start connects, binds
 * the default metadata and every Audio/Sink node, and waits two round-trips so that names and card
 * numbers are known. Loop-thread callbacks only record state and queue Update on the owner's
 * thread. Update, holding the loop lock, loads the filter-chain module into the headset's sink
 * when enabled, moves the configured default to the equaliser if the headset was the default,
 * sends gains once the equaliser node appears, and restores the default when the filter goes. Stop
 * reverses all of this.
 */
#include "audio/PipeWireEqualiser.h"

#include "platform/Debug.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <map>
#include <mutex>
#include <string>

#include <pipewire/extensions/metadata.h>
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>

namespace audio {

namespace {

// The configured key is the one the equaliser writes. The plain default key is only read, to learn
// which output is in effect.
constexpr char kConfiguredSinkKey[] = "default.configured.audio.sink";
constexpr char kDefaultSinkKey[] = "default.audio.sink";
// Upper bound on one Sync, so a stalled server cannot block the calling thread for longer than a
// second.
constexpr int kSyncTimeoutMs = 1000;

// {"name": "..."} of a default-node metadata value.
QString NameOfJson(const char* value) {
    if (!value)
        return {};
    // Malformed or non-object JSON gives an empty name, the same as no value.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(value));
    return doc.isObject() ? doc.object().value(QStringLiteral("name")).toString() : QString();
}

QByteArray JsonOfName(const QString& name) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void InitPipeWireOnce() {
    static std::once_flag once;
    // pw_init must run before any other PipeWire call, and only once per process however many
    // equalisers start.
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

// Everything below runs either on the UI thread with the loop locked, or on
// the loop's thread (which holds the lock while it calls us).
struct PipeWireEqualiser::Impl {
    // One bound Audio/Sink node. It owns its proxy and hook, and holds the node name and ALSA card
    // number from the node's info (-1 when there is none).
    struct Sink {
        Impl* impl = nullptr;
        uint32_t id = 0;
        pw_proxy* proxy = nullptr;
        spa_hook listener{};
        QString name;
        int card = -1;
    };

    PipeWireEqualiser* owner = nullptr;
    QPointer<PipeWireEqualiser> ownerGuard;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook coreListener{};
    pw_registry* registry = nullptr;
    spa_hook registryListener{};
    bool connected = false;
    // Sequence number of the outstanding sync; OnCoreDone sets synced only for this one.
    int pendingSeq = -1;
    bool synced = false;

    std::map<uint32_t, std::unique_ptr<Sink>> sinks;  // Audio/Sink nodes
    uint32_t eqNodeId = SPA_ID_INVALID;
    pw_proxy* eqNode = nullptr;
    bool eqNodeFresh = false;  // bound, controls not yet sent

    pw_proxy* metadata = nullptr;
    uint32_t metadataId = SPA_ID_INVALID;
    spa_hook metadataListener{};
    QString defaultSink;     // effective default output
    QString configuredSink;  // the user's choice
    // Tells "configured key unset" apart from "not seen yet", which an empty configuredSink alone
    // cannot.
    bool configuredKnown = false;

    pw_impl_module* module = nullptr;
    spa_hook moduleListener{};
    QString moduleTarget;
    // True while the configured default points to the equaliser because TakeOver put it there.
    bool tookOver = false;
    QString previousConfigured;  // raw JSON; empty: the key was unset

    // Hands a re-evaluation to the UI thread.
    void Notify() {
        // Queued, so Update runs on the owner's thread after the callback returns, never on the
        // loop thread.
        QMetaObject::invokeMethod(owner, &PipeWireEqualiser::Update, Qt::QueuedConnection);
    }

    // --- loop-thread callbacks ---------------------------------------------

    static void OnCoreDone(void* data, uint32_t id, int seq) {
        auto* self = static_cast<Impl*>(data);
        // Only the reply to the latest pw_core_sync counts; any other done event leaves Sync
        // waiting.
        if (id == PW_ID_CORE && seq == self->pendingSeq) {
            self->synced = true;
            pw_thread_loop_signal(self->loop, false);
        }
    }

    static void OnCoreError(void* data, uint32_t id, int, int res, const char* message) {
        auto* self = static_cast<Impl*>(data);
        platform::DebugLine(QStringLiteral("audio: PipeWire error on %1: %2 (%3)")
                                .arg(id)
                                .arg(QString::fromUtf8(message ? message : ""))
                                .arg(res));
        // EPIPE on the core means the connection to the server is lost; other errors are only
        // logged.
        if (id == PW_ID_CORE && res == -EPIPE) {
            self->connected = false;
            self->synced = true;  // nobody waits for a server that is gone
            pw_thread_loop_signal(self->loop, false);
            self->Notify();
        }
    }

    static void OnNodeInfo(void* data, const pw_node_info* info) {
        auto* sink = static_cast<Sink*>(data);
        // Only info with changed properties is used; other updates leave the name and card as they
        // were.
        if (!info || !info->props || !(info->change_mask & PW_NODE_CHANGE_MASK_PROPS))
            return;
        const char* name = spa_dict_lookup(info->props, PW_KEY_NODE_NAME);
        const char* card = spa_dict_lookup(info->props, "api.alsa.card");
        sink->name = QString::fromUtf8(name ? name : "");
        bool ok = false;
        // A missing or non-numeric api.alsa.card gives -1, so SinkOfCard never matches the sink.
        const int index = card ? QByteArray(card).toInt(&ok) : -1;
        const int before = sink->card;
        sink->card = ok ? index : -1;
        if (sink->card != before)
            platform::DebugLine(
                QStringLiteral("audio: output node %1 of card %2").arg(sink->name).arg(sink->card));
        sink->impl->Notify();
    }

    static int OnMetadataProperty(void* data, uint32_t subject, const char* key, const char*,
                                  const char* value) {
        auto* self = static_cast<Impl*>(data);
        // Only entries on the core object matter; per-node keys are ignored.
        if (subject != PW_ID_CORE)
            return 0;
        if (!key) {  // everything removed
            self->defaultSink.clear();
            self->configuredSink.clear();
        } else if (std::strcmp(key, kDefaultSinkKey) == 0) {
            self->defaultSink = NameOfJson(value);
        } else if (std::strcmp(key, kConfiguredSinkKey) == 0) {
            self->configuredSink = NameOfJson(value);
            // An empty value still counts as known: the key was seen and is unset.
            self->configuredKnown = true;
        } else {
            return 0;
        }
        self->Notify();
        return 0;
    }

    static void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t,
                         const spa_dict* props) {
        auto* self = static_cast<Impl*>(data);
        if (!props)
            return;
        if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
            const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
            const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
            // Our own sink is recognised by name before the media-class test. It is never kept in
            // sinks, and it is bound so ApplyGains can reach it.
            if (name && std::strcmp(name, kEqSinkName) == 0) {
                self->eqNodeId = id;
                self->eqNode = static_cast<pw_proxy*>(
                    pw_registry_bind(self->registry, id, type, PW_VERSION_NODE, 0));
                self->eqNodeFresh = self->eqNode != nullptr;
                self->Notify();
                return;
            }
            if (!mediaClass || std::strcmp(mediaClass, "Audio/Sink") != 0)
                return;
            // The card number is in the node's full properties, not the global's.
            auto sink = std::make_unique<Sink>();
            sink->impl = self;
            sink->id = id;
            sink->name = QString::fromUtf8(name ? name : "");
            sink->proxy = static_cast<pw_proxy*>(
                pw_registry_bind(self->registry, id, type, PW_VERSION_NODE, 0));
            if (!sink->proxy)
                return;
            // The static tables are shared by every proxy; per-sink state arrives through the data
            // pointer.
            static const pw_node_events events = [] {
                pw_node_events e{};
                e.version = PW_VERSION_NODE_EVENTS;
                e.info = OnNodeInfo;
                return e;
            }();
            pw_node_add_listener(reinterpret_cast<pw_node*>(sink->proxy), &sink->listener, &events,
                                 sink.get());
            self->sinks[id] = std::move(sink);
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
            const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
            // Only the first metadata named "default" is bound; others are ignored while it is
            // held.
            if (!name || std::strcmp(name, "default") != 0 || self->metadata)
                return;
            self->metadataId = id;
            self->metadata = static_cast<pw_proxy*>(
                pw_registry_bind(self->registry, id, type, PW_VERSION_METADATA, 0));
            if (!self->metadata)
                return;
            static const pw_metadata_events events = [] {
                pw_metadata_events e{};
                e.version = PW_VERSION_METADATA_EVENTS;
                e.property = OnMetadataProperty;
                return e;
            }();
            pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(self->metadata),
                                     &self->metadataListener, &events, self);
        }
    }

    // The filter unloads itself when its output node goes away.
    static void OnModuleDestroy(void* data) {
        auto* self = static_cast<Impl*>(data);
        // The module is already being destroyed, so only our hook and pointer are cleared; Unload
        // must not touch it again.
        spa_hook_remove(&self->moduleListener);
        self->module = nullptr;
        self->moduleTarget.clear();
        self->DropEqNode();
        platform::DebugLine(QStringLiteral("audio: equaliser filter ended"));
        self->Notify();
    }

    static void OnGlobalRemove(void* data, uint32_t id) {
        auto* self = static_cast<Impl*>(data);
        // A removed id is checked against the sinks, then our node, then the metadata; any other
        // id is ignored.
        if (auto it = self->sinks.find(id); it != self->sinks.end()) {
            self->DropSink(*it->second);
            self->sinks.erase(it);
            self->Notify();
        } else if (id == self->eqNodeId) {
            self->DropEqNode();
            self->Notify();
        } else if (id == self->metadataId) {
            self->DropMetadata();
            self->Notify();
        }
    }

    // --- helpers (lock held) -----------------------------------------------

    void DropSink(Sink& sink) {
        spa_hook_remove(&sink.listener);
        // Called while the Sink is still in the map, so its hook storage is valid when it is
        // removed.
        pw_proxy_destroy(sink.proxy);
        sink.proxy = nullptr;
    }

    void DropEqNode() {
        if (eqNode)
            pw_proxy_destroy(eqNode);
        eqNode = nullptr;
        eqNodeId = SPA_ID_INVALID;
    }

    void DropMetadata() {
        if (!metadata)
            return;
        spa_hook_remove(&metadataListener);
        pw_proxy_destroy(metadata);
        metadata = nullptr;
        metadataId = SPA_ID_INVALID;
        configuredKnown = false;
    }

    // Name of the first sink, in id order, with that card number and a known name. Empty for a
    // negative card or when nothing matches.
    QString SinkOfCard(int card) const {
        if (card < 0)
            return {};
        for (const auto& [id, sink] : sinks)
            if (sink->card == card && !sink->name.isEmpty())
                return sink->name;
        return {};
    }

    // Waits until the server has handled everything sent so far.
    void Sync() {
        if (!connected)
            return;
        synced = false;
        pendingSeq = pw_core_sync(core, PW_ID_CORE, 0);
        timespec deadline{};
        // The deadline is absolute, so repeated wakeups cannot stretch the wait beyond
        // kSyncTimeoutMs.
        pw_thread_loop_get_time(loop, &deadline, int64_t(kSyncTimeoutMs) * SPA_NSEC_PER_MSEC);
        // Leaves when the reply arrives, when OnCoreError reports the server gone, or on timeout.
        // Waiting releases the loop lock, so the loop thread can deliver these events.
        while (!synced && connected) {
            if (pw_thread_loop_timed_wait_full(loop, &deadline) != 0)
                break;
        }
    }

    void SetConfigured(const QByteArray* json) {
        if (!metadata)
            return;
        // A null json removes the key; otherwise the value is written typed as SPA JSON.
        pw_metadata_set_property(reinterpret_cast<pw_metadata*>(metadata), PW_ID_CORE,
                                 kConfiguredSinkKey, json ? "Spa:String:JSON" : nullptr,
                                 json ? json->constData() : nullptr);
    }

    void ApplyGains(const EqGains& gains) {
        if (!eqNode)
            return;
        uint8_t buffer[2048];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        spa_pod_frame object{}, list{};
        // Builds a Props object whose params struct alternates control name and float value, the
        // form filter-chain reads to set its controls.
        spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
        spa_pod_builder_prop(&b, SPA_PROP_params, 0);
        spa_pod_builder_push_struct(&b, &list);
        for (const auto& [control, value] : EqControls(gains)) {
            const QByteArray name = control.toUtf8();
            spa_pod_builder_string(&b, name.constData());
            spa_pod_builder_float(&b, float(value));
        }
        spa_pod_builder_pop(&b, &list);
        auto* param = static_cast<spa_pod*>(spa_pod_builder_pop(&b, &object));
        pw_node_set_param(reinterpret_cast<pw_node*>(eqNode), SPA_PARAM_Props, 0, param);
    }

    void TakeOver() {
        if (!metadata)
            return;
        // Remembers the user's choice as JSON for GiveBack. It is empty when the key was unset or
        // unknown, and GiveBack then removes the key.
        previousConfigured = configuredKnown && !configuredSink.isEmpty()
                                 ? QString::fromUtf8(JsonOfName(configuredSink))
                                 : QString();
        const QByteArray ours = JsonOfName(QLatin1String(kEqSinkName));
        SetConfigured(&ours);
        // Set locally at once, without waiting for the metadata echo, so the rest of this Update
        // pass sees the takeover.
        configuredSink = QLatin1String(kEqSinkName);
        configuredKnown = true;
        tookOver = true;
        platform::DebugLine(QStringLiteral("audio: equaliser takes over the default output"));
    }

    // Gives the default back unless the user chose another output meanwhile.
    void GiveBack() {
        if (!tookOver)
            return;
        // Cleared first, so a second call does nothing even when the key is left as it is.
        tookOver = false;
        if (configuredSink != QLatin1String(kEqSinkName))
            return;
        // No earlier choice to restore, so the key is removed rather than written.
        if (previousConfigured.isEmpty()) {
            SetConfigured(nullptr);
            configuredSink.clear();
        } else {
            const QByteArray json = previousConfigured.toUtf8();
            SetConfigured(&json);
            configuredSink = NameOfJson(json.constData());
        }
        platform::DebugLine(QStringLiteral("audio: default output given back"));
    }

    void Load(const EqGains& gains, const QString& target) {
        const QByteArray args =
            EqModuleArguments(gains, target, QStringLiteral("Headset equaliser")).toUtf8();
        // Loaded into our own context, so the filter's nodes belong to this process and end with
        // Unload or with the process.
        module = pw_context_load_module(context, "libpipewire-module-filter-chain",
                                        args.constData(), nullptr);
        // On failure module stays null, and the next Update tries again while the equaliser is
        // still wanted.
        if (!module) {
            platform::DebugLine(QStringLiteral("audio: the filter-chain module did not load: %1")
                                    .arg(QString::fromLocal8Bit(strerror(errno))));
            return;
        }
        static const pw_impl_module_events events = [] {
            pw_impl_module_events e{};
            e.version = PW_VERSION_IMPL_MODULE_EVENTS;
            e.destroy = OnModuleDestroy;
            return e;
        }();
        moduleListener = {};
        pw_impl_module_add_listener(module, &moduleListener, &events, this);
        moduleTarget = target;
        platform::DebugLine(QStringLiteral("audio: equaliser playing into %1").arg(target));
    }

    void Unload() {
        if (!module)
            return;
        // The hook is removed first, so destroying the module does not also run OnModuleDestroy.
        spa_hook_remove(&moduleListener);
        DropEqNode();
        pw_impl_module_destroy(module);
        module = nullptr;
        moduleTarget.clear();
        platform::DebugLine(QStringLiteral("audio: equaliser unloaded"));
    }

    void Disconnect() {
        for (auto& [id, sink] : sinks)
            DropSink(*sink);
        sinks.clear();
        DropEqNode();
        DropMetadata();
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
            registry = nullptr;
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
            core = nullptr;
        }
        connected = false;
    }
};

PipeWireEqualiser::PipeWireEqualiser() = default;

// Stop restores the default output before the loop and connection go away.
PipeWireEqualiser::~PipeWireEqualiser() {
    Stop();
}

bool PipeWireEqualiser::Start(QString* error) {
    // A second call keeps the existing loop and only reports whether it is still connected; a lost
    // server is not reconnected here.
    if (impl_)
        return impl_->connected;
    InitPipeWireOnce();
    auto impl = std::make_unique<Impl>();
    impl->owner = this;
    impl->loop = pw_thread_loop_new("zr7-equaliser", nullptr);
    if (!impl->loop) {
        if (error)
            *error = QStringLiteral("cannot create a PipeWire loop");
        return false;
    }
    impl->context = pw_context_new(pw_thread_loop_get_loop(impl->loop), nullptr, 0);
    if (!impl->context) {
        pw_thread_loop_destroy(impl->loop);
        if (error)
            *error = QStringLiteral("cannot create a PipeWire context");
        return false;
    }
    // A failed connect leaves errno set for the message, and the context and loop made so far are
    // freed.
    impl->core = pw_context_connect(impl->context, nullptr, 0);
    if (!impl->core) {
        if (error)
            *error = QStringLiteral("PipeWire is not running (%1)")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
        pw_context_destroy(impl->context);
        pw_thread_loop_destroy(impl->loop);
        return false;
    }
    impl->connected = true;
    // Listeners are added before the loop thread starts, so no event is missed and no lock is
    // needed yet.
    static const pw_core_events coreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = Impl::OnCoreDone;
        e.error = Impl::OnCoreError;
        return e;
    }();
    pw_core_add_listener(impl->core, &impl->coreListener, &coreEvents, impl.get());
    impl->registry = pw_core_get_registry(impl->core, PW_VERSION_REGISTRY, 0);
    static const pw_registry_events registryEvents = [] {
        pw_registry_events e{};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = Impl::OnGlobal;
        e.global_remove = Impl::OnGlobalRemove;
        return e;
    }();
    pw_registry_add_listener(impl->registry, &impl->registryListener, &registryEvents, impl.get());
    // On failure, everything set up so far is torn down in reverse order.
    if (pw_thread_loop_start(impl->loop) < 0) {
        impl->Disconnect();
        pw_context_destroy(impl->context);
        pw_thread_loop_destroy(impl->loop);
        if (error)
            *error = QStringLiteral("cannot start the PipeWire thread");
        return false;
    }
    pw_thread_loop_lock(impl->loop);
    impl->Sync();  // the globals, then the sinks' properties
    impl->Sync();
    pw_thread_loop_unlock(impl->loop);
    // Stored only once fully set up, so a failed Start leaves impl_ null and a later Start tries
    // again.
    impl_ = std::move(impl);
    platform::DebugLine(QStringLiteral("audio: connected to PipeWire"));
    Update();
    return true;
}

void PipeWireEqualiser::Stop() {
    if (!impl_)
        return;
    pw_thread_loop_lock(impl_->loop);
    impl_->GiveBack();
    impl_->Unload();
    impl_->Sync();  // the default is back before we leave
    // Disconnect comes after Sync, which needs the core connection.
    impl_->Disconnect();
    pw_thread_loop_unlock(impl_->loop);
    pw_thread_loop_stop(impl_->loop);
    pw_context_destroy(impl_->context);
    pw_thread_loop_destroy(impl_->loop);
    impl_.reset();
    // Emitted after impl_ is cleared, so listeners see Connected() return false.
    emit StateChanged();
}

bool PipeWireEqualiser::Connected() const {
    return impl_ && impl_->connected;
}

void PipeWireEqualiser::SetCard(int index) {
    if (card_ == index)
        return;
    card_ = index;
    Update();
}

void PipeWireEqualiser::SetEnabled(bool on) {
    if (enabled_ == on)
        return;
    enabled_ = on;
    // Only on enabling is a disconnected impl replaced by a fresh connection, because Start alone
    // returns early while impl_ exists.
    if (on && impl_ && !impl_->connected) {
        // The server restarted since: connect to the new one.
        Stop();
        Start(nullptr);
        return;  // Start updates
    }
    Update();
}

void PipeWireEqualiser::SetGains(const EqGains& gains) {
    // Equal gains send nothing. Without an impl the gains are only stored, for the next Load.
    if (gains_ == gains)
        return;
    gains_ = gains;
    if (!impl_)
        return;
    pw_thread_loop_lock(impl_->loop);
    // Does nothing until our node is bound; the node's first gains then come from Update through
    // eqNodeFresh.
    impl_->ApplyGains(gains_);
    pw_thread_loop_unlock(impl_->loop);
}

bool PipeWireEqualiser::HasHeadsetSink() const {
    return !HeadsetSinkName().isEmpty();
}

QString PipeWireEqualiser::HeadsetSinkName() const {
    if (!impl_)
        return {};
    pw_thread_loop_lock(impl_->loop);
    // The lock is needed because loop-thread callbacks change the sinks map.
    const QString name = impl_->SinkOfCard(card_);
    pw_thread_loop_unlock(impl_->loop);
    return name;
}

bool PipeWireEqualiser::Filtering() const {
    if (!impl_)
        return false;
    pw_thread_loop_lock(impl_->loop);
    const bool loaded = impl_->module != nullptr;
    pw_thread_loop_unlock(impl_->loop);
    return loaded;
}

void PipeWireEqualiser::Update() {
    if (!impl_)
        return;
    Impl& d = *impl_;
    pw_thread_loop_lock(d.loop);
    // The state before this pass; it is compared at the end to decide whether StateChanged is
    // emitted.
    const bool wasLoaded = d.module != nullptr;
    const bool hadSink = !d.SinkOfCard(card_).isEmpty();
    if (!d.connected) {
        // The server went away with its default; our filter has nowhere to play.
        d.tookOver = false;
        // tookOver is cleared without GiveBack: the server that held the default is gone, so
        // nothing is written back.
        d.Unload();
    }
    const QString headset = d.SinkOfCard(card_);
    // The filter is wanted only when connected, enabled and the card has a named sink, for example
    // card 2 with a sink whose api.alsa.card is 2.
    const bool want = d.connected && enabled_ && !headset.isEmpty();
    // A new target, such as the headset's sink being replaced, gives the default back and unloads;
    // the filter is then loaded into the new sink below.
    if (d.module && (!want || headset != d.moduleTarget)) {
        d.GiveBack();
        d.Unload();
    }
    if (!d.module && d.tookOver)
        d.GiveBack();  // the filter ended by itself (its output node went)
    if (want && !d.module) {
        d.Load(gains_, headset);
        // The default moves to the equaliser only when the headset is the effective default now;
        // any other output the user chose stays.
        if (d.module && d.defaultSink == headset)
            d.TakeOver();
    }
    // Sends the gains once to a newly bound node, covering gain changes made after Load but before
    // the node appeared.
    if (d.module && d.eqNode && d.eqNodeFresh) {
        d.ApplyGains(gains_);
        d.eqNodeFresh = false;
    }
    // A default left pointing at our sink by a program that did not quit
    // cleanly goes back to the headset (we only ever take over from it).
    if (!d.module && !d.tookOver && d.configuredKnown && !headset.isEmpty() &&
        d.configuredSink == QLatin1String(kEqSinkName)) {
        // Writes the headset itself, not a remembered earlier choice, since that choice belonged
        // to the run that took over.
        const QByteArray json = JsonOfName(headset);
        d.SetConfigured(&json);
        d.configuredSink = headset;
        platform::DebugLine(QStringLiteral("audio: default output of an earlier run given back"));
    }
    const bool changed = wasLoaded != (d.module != nullptr) || hadSink != !headset.isEmpty();
    pw_thread_loop_unlock(d.loop);
    // Also emitted whenever disconnected, so a lost server is reported even when nothing else
    // changed.
    if (changed || !d.connected)
        emit StateChanged();
}

}  // namespace audio
