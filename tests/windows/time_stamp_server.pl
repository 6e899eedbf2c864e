#!/usr/bin/perl
# A time-stamp server on the loopback address, for the release cases: it
# answers each HTTP POST of an RFC 3161 request with `openssl ts -reply`.
# Perl and its IO::Socket::INET come with every Debian (perl-base), and
# nothing else the tests have listens on a port.
#   time_stamp_server.pl FOLDER CONFIG
# Listens on a free port and writes its number to FOLDER/port; keeps the last
# request and answer in FOLDER (request.tsq, answer.tsr) and openssl's
# messages in FOLDER/openssl.log. CONFIG is openssl's configuration with the
# [tsa] section. Runs until it is killed.
use strict;
use warnings;
use IO::Socket::INET;

my ($folder, $config) = @ARGV;
my $server = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => 0, Listen => 1, ReuseAddr => 1)
    or die "time_stamp_server.pl: cannot listen on 127.0.0.1: $!\n";
# Written whole, then renamed: whoever waits for the file reads a whole number.
open(my $port, '>', "$folder/port.part") or die "time_stamp_server.pl: $folder/port.part: $!\n";
print $port $server->sockport(), "\n";
close($port);
rename("$folder/port.part", "$folder/port") or die "time_stamp_server.pl: $folder/port: $!\n";
# openssl says what it did on both; the log keeps it.
open(STDOUT, '>>', "$folder/openssl.log") or die "time_stamp_server.pl: $folder/openssl.log: $!\n";
open(STDERR, '>&', \*STDOUT) or die "time_stamp_server.pl: standard error: $!\n";

sub answer {
    my ($client, $status, $body) = @_;
    print $client "HTTP/1.0 $status\r\nContent-Type: application/timestamp-reply\r\n",
        "Content-Length: ", length($body), "\r\nConnection: close\r\n\r\n", $body;
    close($client);
}

while (my $client = $server->accept()) {
    binmode($client);
    my $length = 0;
    while (my $line = <$client>) {
        last if $line =~ /^\r?\n$/;
        $length = $1 if $line =~ /^Content-Length:\s*(\d+)\s*$/i;
    }
    my $request = '';
    while (length($request) < $length) {
        read($client, $request, $length - length($request), length($request)) or last;
    }
    open(my $file, '>:raw', "$folder/request.tsq") or die "time_stamp_server.pl: $folder/request.tsq: $!\n";
    print $file $request;
    close($file);
    if (system('openssl', 'ts', '-reply', '-config', $config, '-queryfile', "$folder/request.tsq",
            '-out', "$folder/answer.tsr") != 0) {
        answer($client, '500 Internal Server Error', '');
        next;
    }
    open($file, '<:raw', "$folder/answer.tsr") or die "time_stamp_server.pl: $folder/answer.tsr: $!\n";
    my $answer = do { local $/; <$file> };
    close($file);
    answer($client, '200 OK', $answer);
}
