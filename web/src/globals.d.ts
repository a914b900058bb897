// Put in by build.mjs: the workers' bundled sources, and which page this is.
declare const WORKER_SOURCE: string;
declare const BEACON_WORKER_SOURCE: string;
// True in the tests' build of the page, false in the release.
declare const TEST_BUILD: boolean;
