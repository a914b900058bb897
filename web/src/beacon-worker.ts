// The drand round's BLS check, off the page's thread: a pairing takes a few
// hundred milliseconds, and noble's curve tables more to set up.
import { checkBeacon } from './drand';

export interface BeaconRequest { round: number; json: string; value: string }

self.onmessage = (event: MessageEvent<BeaconRequest>) => {
  const { round, json, value } = event.data;
  (self as unknown as Worker).postMessage({ result: checkBeacon(round, json, value) });
};
