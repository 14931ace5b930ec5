import { loadLivekit } from "./livekit";
import { fakeLivekit } from "./testing/fakeRoom";

afterEach(() => {
  delete window.__pmFakeLivekit;
});

it("uses the library a test puts on the page, else loads the real one", async () => {
  const fake = fakeLivekit();
  window.__pmFakeLivekit = fake.library;
  expect(await loadLivekit()).toBe(fake.library);

  delete window.__pmFakeLivekit;
  const real = await loadLivekit();
  expect(real).not.toBe(fake.library);
  expect(real.RoomEvent.TrackSubscribed).toBe(fake.library.RoomEvent.TrackSubscribed);
  expect(real.VideoPresets.h540.resolution).toMatchObject({ width: 960, height: 540 });
  expect(typeof real.Room.getLocalDevices).toBe("function");
  expect(await loadLivekit()).toBe(real);
});
