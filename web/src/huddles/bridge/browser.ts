// The bridge's page services: one audio context for the mix and the agent's voice, the agent's
// own join through the media library, and the real clock.
import { loadLivekit } from "../media/livekit";
import type { AgentRoom, BridgeClock, Mixer } from "./bridge";

/** The audio context's mix, or null where the page can't make one. */
export function audioMixer(): Mixer | null {
  const Ctx = (globalThis as { AudioContext?: typeof AudioContext }).AudioContext;
  if (typeof Ctx !== "function") return null;
  const context = new Ctx();
  const mix = context.createMediaStreamDestination();
  const inputs = new Map<string, MediaStreamAudioSourceNode>();
  let voice: MediaStreamAudioSourceNode | null = null;
  return {
    stream: mix.stream,
    resume: () => context.resume(),
    set(tracks) {
      for (const [key, node] of inputs) {
        if (tracks.has(key)) continue;
        node.disconnect();
        inputs.delete(key);
      }
      for (const [key, track] of tracks) {
        if (inputs.has(key)) continue;
        // A track the context can't take is left out of the mix rather than stopping the agent.
        try {
          const node = context.createMediaStreamSource(new MediaStream([track]));
          node.connect(mix);
          inputs.set(key, node);
        } catch {
          continue;
        }
      }
    },
    // A remote stream republished as it is stays silent in some engines; the context's own
    // output is a local track that publishes everywhere.
    route(stream) {
      if (!stream.getAudioTracks().length) return null;
      const out = context.createMediaStreamDestination();
      voice?.disconnect();
      voice = context.createMediaStreamSource(stream);
      voice.connect(out);
      return out.stream.getAudioTracks()[0] ?? null;
    },
    close() {
      for (const node of inputs.values()) node.disconnect();
      inputs.clear();
      voice?.disconnect();
      voice = null;
      void context.close().catch(() => {});
    },
  };
}

export async function livekitRoom(): Promise<AgentRoom> {
  const lib = await loadLivekit();
  const room = new lib.Room({ disconnectOnPageLeave: true });
  return {
    connect: (url, token) => room.connect(url, token, { autoSubscribe: false }),
    publishVoice: async (track) => {
      await room.localParticipant.publishTrack(track, {
        name: "voice",
        source: lib.Track.Source.Microphone,
      });
    },
    onDisconnected(listener) {
      room.on(lib.RoomEvent.Disconnected, (reason) =>
        listener(
          reason === lib.DisconnectReason.PARTICIPANT_REMOVED ||
            reason === lib.DisconnectReason.ROOM_DELETED,
        ),
      );
    },
    disconnect: () => void room.disconnect().catch(() => {}),
  };
}

export const realClock: BridgeClock = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as number),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as number),
};
