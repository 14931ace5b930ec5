// What a Playwright init script runs: the relay-backed fake becomes the page's media library
// through the one seam `loadLivekit` reads. Bundled by e2e/huddles/fakeLivekit.ts.
import { relayLivekit } from "./relayRoom";

window.__pmFakeLivekit = relayLivekit().library;
