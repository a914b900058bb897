// The worker's bundled source, put in by build.mjs.
declare const WORKER_SOURCE: string;
